#include "items/hosts/hosts_store.h"

#include <algorithm>
#include <cstdint>

#include "items/hosts/hosts_places.h"
#include "os/machine.h"
#include "os/registry_key.h"
#include "support/code_page.h"
#include "support/library_cache.h"
#include "support/locations.h"
#include "support/log.h"
#include "support/multi_language.h"
#include "support/path_util.h"
#include "support/text_decode.h"
#include "support/text_file.h"
#include "support/text_util.h"
#include "support/utf16_text.h"

namespace QV {
namespace {

constexpr std::uint32_t kFileAttributeDevice = 0x40;
constexpr std::uint32_t kFileAttributeSparse = 0x200;
constexpr std::uint32_t kFileAttributeCompressed = 0x800;
constexpr std::uint32_t kFileAttributeEncrypted = 0x4000;
// Attribute bits that SetFileAttributesW cannot set.
constexpr std::uint32_t kUnsettableAttributes = os::kFileAttributeDirectory | kFileAttributeDevice |
                                                kFileAttributeSparse | os::kFileAttributeReparsePoint |
                                                kFileAttributeCompressed | kFileAttributeEncrypted;

constexpr wchar_t kLocalhostLine[] = L"127.0.0.1localhost";
constexpr std::size_t kLocalhostLineLength = sizeof(kLocalhostLine) / sizeof(wchar_t) - 1;

// The line without blanks, tabs and line ends into *squeezed; empty for an over-long line.
void Squeeze(const std::wstring& line, std::wstring* squeezed) {
  squeezed->clear();
  if (Utf16Length(line) > QVHostsStore::kMaxLineLength) return;
  for (wchar_t c : line) {
    if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') squeezed->push_back(c);
  }
}

// Why the hosts file is taken as suspect without looking at its lines; nullptr when it is not.
const wchar_t* RefusalReason(TextFile::Refusal refusal) {
  switch (refusal) {
    case TextFile::Refusal::kNone: return nullptr;
    case TextFile::Refusal::kTooLarge: return L"hosts file larger than the read limit, not read\r\n";
    case TextFile::Refusal::kZeroCharacter:
      return L"hosts file holds a zero character, text after it would be hidden\r\n";
    case TextFile::Refusal::kIncomplete: return L"hosts file text does not fill the file, not read in full\r\n";
  }
  return L"hosts file not read in full\r\n";
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Whether bytes without a mark read back as text: the reader detects the code page of such a
// file, and detection may take ANSI bytes for another encoding (even-length Latin text for
// UTF-16, for example) or find no code page for them (where detection is not available, as
// under Wine, it finds none). A rewrite that would read back otherwise, or not at all, would hide
// its lines from the next check.
bool ReadsBackAs(const std::string& bytes, const std::wstring& text) {
  ComSession com;
  std::wstring reread;
  std::uint32_t codePage = 0;
  return DetectAndDecode(bytes.data(), bytes.size(), &reread, &codePage) && reread == text;
}

}  // namespace

bool HostsLineReader::Next(std::wstring* line) {
  if (done_) return false;
  line->clear();
  const std::size_t end = text_.find(L'\n', at_);
  const std::size_t stop = end == std::wstring::npos ? text_.size() : end;
  // Copied in runs between carriage returns, each looked for inside this line only.
  const wchar_t* const base = text_.data();
  const wchar_t* from = base + at_;
  const wchar_t* const limit = base + stop;
  while (from < limit) {
    const wchar_t* cr = std::find(from, limit, L'\r');
    line->append(from, cr);
    from = cr == limit ? limit : cr + 1;
  }
  if (end == std::wstring::npos) {
    done_ = true;
    return !line->empty();
  }
  at_ = end + 1;
  return true;
}

std::vector<std::wstring> HostsLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  HostsLineReader reader(text);
  std::wstring line;
  while (reader.Next(&line)) lines.push_back(line);
  return lines;
}

namespace {

// The characters of text outside ASCII, each run of them kept whole and the runs parted by one
// blank (so that characters apart in the text do not become neighbours).
std::wstring NonAsciiRuns(const std::wstring& text) {
  std::wstring runs;
  bool inRun = false;
  for (wchar_t c : text) {
    const bool outside = static_cast<std::uint32_t>(c) >= 0x80;
    if (outside && !inRun && !runs.empty()) runs.push_back(L' ');
    if (outside) runs.push_back(c);
    inRun = outside;
  }
  return runs;
}

// Whether the ANSI code page gives text back unchanged after converting it.
bool AnsiHolds(const std::wstring& text) {
  bool ok = true;
  const std::string ansi = WideToMultiByte(text.data(), static_cast<int>(text.size()), os::kCodePageAnsi, &ok);
  return ok && MultiByteToWide(ansi.data(), static_cast<int>(ansi.size()), os::kCodePageAnsi) == text;
}

// Whether UTF-8 gives text back unchanged; it does not hold an unpaired surrogate.
bool Utf8Holds(const std::wstring& text) { return Utf8ToWide(WideToUtf8(text)) == text; }

}  // namespace

std::string EncodeHostsText(const std::wstring& text) {
  // ANSI code pages and UTF-8 convert character by character and hold every ASCII character:
  // they hold the text exactly when they hold its other characters, which are few in a hosts
  // file.
  const std::wstring runs = NonAsciiRuns(text);
  if (runs.empty() || AnsiHolds(runs)) {
    bool ok = true;
    std::string ansi = WideToMultiByte(text.data(), static_cast<int>(text.size()), os::kCodePageAnsi, &ok);
    if (ok && ReadsBackAs(ansi, text)) return ansi;
  }
  if (runs.empty() || Utf8Holds(runs)) return "\xEF\xBB\xBF" + WideToUtf8(text);
  // An unpaired surrogate has no UTF-8 form; UTF-16LE keeps every unit as it was read.
  return "\xFF\xFE" + Utf16UnitsToBytes(ToUtf16Units(text), false);
}

QVHostsStore::QVHostsStore() {
  os::Sync& sync = os::CurrentMachine().sync();
  lock_.mutex.reset(sync.CreateMutex(false, kMutexName));
  alreadyExisted_ = lock_.mutex && sync.GetLastError() == os::kErrorAlreadyExists;
}

QVHostsStore::~QVHostsStore() = default;

bool QVHostsStore::Init() {
  if (!FindHostsFilePath(&hostsPath_)) return false;
  return LoadAntiHijackPins();
}

bool QVHostsStore::LoadAntiHijackPins() {
  const bool loaded = QV::LoadAntiHijackPins(&pins_);
  pinIndex_ = HostsPinIndex(pins_);
  return loaded;
}

bool QVHostsStore::ReadHostsText(std::wstring* text, TextFile::Refusal* refusal) {
  text->clear();
  if (refusal != nullptr) *refusal = TextFile::Refusal::kNone;
  MutexGuard hold(&lock_, kMutexWaitMs);
  if (hold.timedOut()) {
    LINKMEND_LOG(kLogLevelStep, L"QV::QVHostsStore::ReadHostsText", L"hosts mutex wait timed out, hosts file not read\r\n");
    return false;
  }
  TextFile file;
  bool obtained = false;
  if (file.Open(hostsPath_)) {
    obtained = file.ReadAll(text);
    if (!obtained) text->clear();
    if (refusal != nullptr) *refusal = file.refusal();
    file.Close();
  }
  return obtained;
}

bool QVHostsStore::IsLineAcceptable(const std::wstring& line, const std::wstring& name) const {
  std::wstring squeezed;
  return IsLineAcceptable(line, name, &squeezed);
}

bool QVHostsStore::IsLineAcceptable(const std::wstring& line, const std::wstring& name,
                                    std::wstring* squeezedLine) const {
  std::wstring& squeezed = *squeezedLine;
  Squeeze(line, &squeezed);
  if (squeezed.empty() || squeezed[0] == L'#') return true;
  if (squeezed.size() == kLocalhostLineLength && EqualsNoCase(squeezed.c_str(), kLocalhostLine)) return true;
  ToLowerInPlace(squeezed);
  if (name.empty()) return pinIndex_.Matches(squeezed);
  std::wstring lowerName = name;
  ToLowerInPlace(lowerName);
  if (squeezed.find(lowerName) == std::wstring::npos) return true;
  auto pin = pins_.find(name);
  return pin != pins_.end() && StartsWithNoCase(squeezed, pin->second);
}

bool QVHostsStore::IsLineAcceptableForAll(const std::wstring& line, const std::vector<std::wstring>& names,
                                          std::wstring* squeezed) const {
  if (names.empty()) return IsLineAcceptable(line, std::wstring(), squeezed);
  for (const std::wstring& name : names) {
    if (!IsLineAcceptable(line, name, squeezed)) return false;
  }
  return true;
}

bool QVHostsStore::Scan(const std::vector<std::wstring>& names) {
  std::wstring text;
  TextFile::Refusal refusal = TextFile::Refusal::kNone;
  ReadHostsText(&text, &refusal);
  if (const wchar_t* reason = RefusalReason(refusal)) {
    LINKMEND_LOG(kLogLevelStep, L"QV::QVHostsStore::Scan", reason);
    return false;
  }
  if (text.empty()) return true;
  HostsLineReader reader(text);
  std::wstring line;
  std::wstring squeezed;
  while (reader.Next(&line)) {
    if (!IsLineAcceptableForAll(line, names, &squeezed)) return false;
  }
  return true;
}

bool QVHostsStore::Fix(const std::vector<std::wstring>& names) {
  std::string bytes;
  {
    std::wstring text;
    TextFile::Refusal refusal = TextFile::Refusal::kNone;
    ReadHostsText(&text, &refusal);
    if (const wchar_t* reason = RefusalReason(refusal)) {
      LINKMEND_LOG(kLogLevelStep, L"QV::QVHostsStore::Fix", reason);
      return false;
    }
    if (text.empty()) return true;
    // The rewritten text is built in one pass: each line, "#" first when it is unacceptable,
    // ends in CR LF.
    std::wstring rewritten;
    // A line gains at most "#" and CR LF.
    const std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')) + 1;
    rewritten.reserve(text.size() + 3 * lineCount);
    HostsLineReader reader(text);
    std::wstring line;
    std::wstring squeezed;
    bool anyLine = false;
    while (reader.Next(&line)) {
      anyLine = true;
      if (!IsLineAcceptableForAll(line, names, &squeezed)) rewritten.push_back(L'#');
      rewritten.append(line);
      rewritten.append(L"\r\n");
    }
    // Only carriage returns: no line to comment out, and nothing to rewrite.
    if (!anyLine) return true;
    std::wstring().swap(text);
    bytes = EncodeHostsText(rewritten);
  }
  const std::wstring fixPath = hostsPath_ + L".fix";
  os::UniqueFileHandle file;
  if (!WriteSideFile(fixPath, bytes, &file)) return false;
  // The side file stays open, shared for deletion only, until it has replaced the hosts file:
  // no other process can change what was written.
  return ReplaceHostsFile(fixPath);
}

// Creates the side file anew, never through a link left at its name, and writes bytes to it.
bool QVHostsStore::WriteSideFile(const std::wstring& fixPath, const std::string& bytes, os::UniqueFileHandle* file) {
  os::Files& files = os::CurrentMachine().files();
  files.DeleteFile(fixPath);  // a stale side file, or a link in its place (the link itself goes)
  file->reset(files.CreateFile(fixPath, os::kGenericWrite, os::kFileShareDelete, os::kCreateNew,
                               os::kFileFlagOpenReparsePoint | os::kFileAttributeNormal));
  if (!*file) return false;
  os::FileInformation information;
  bool written = files.GetFileInformationByHandle(file->get(), &information) &&
                 (information.attributes & os::kFileAttributeReparsePoint) == 0 && information.numberOfLinks == 1;
  std::size_t offset = 0;
  while (written && offset < bytes.size()) {
    std::uint32_t count = 0;
    const std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - offset, 1u << 20));
    written = files.WriteFile(file->get(), bytes.data() + offset, chunk, &count) && count == chunk;
    offset += count;
  }
  if (!written) {
    file->reset();
    files.DeleteFile(fixPath);
  }
  return written;
}

bool QVHostsStore::ReplaceHostsFile(const std::wstring& fixPath) {
  os::Files& files = os::CurrentMachine().files();
  os::FindData found;
  os::UniqueFindHandle search(files.FindFirstFile(hostsPath_, &found));
  std::wstring longPath;
  if (!search && ToLongPath(hostsPath_, &longPath)) search.reset(files.FindFirstFile(longPath, &found));
  if (!search) return false;
  search.reset();
  if (!files.SetFileAttributes(hostsPath_, found.attributes & ~(os::kFileAttributeReadOnly | kUnsettableAttributes))) {
    return false;
  }
  // Replacing in one step keeps the old hosts file in place should the move fail.
  return files.MoveFileEx(fixPath, hostsPath_, os::kMoveFileReplaceExisting);
}

}  // namespace QV
