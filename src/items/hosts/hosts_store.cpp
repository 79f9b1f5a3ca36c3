#include "items/hosts/hosts_store.h"

#include <algorithm>
#include <cstdint>

#include "items/hosts/hosts_places.h"
#include "items/hosts/hosts_plain_view.h"
#include "os/machine.h"
#include "os/registry_key.h"
#include "support/code_page.h"
#include "support/library_cache.h"
#include "support/locations.h"
#include "support/log.h"
#include "support/path_util.h"
#include "support/text_bytes.h"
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
const wchar_t* RefusalReason(TextRefusal refusal) {
  switch (refusal) {
    case TextRefusal::kNone: return nullptr;
    case TextRefusal::kTooLarge: return L"hosts file larger than the read limit, not read\r\n";
    case TextRefusal::kZeroCharacter: return L"hosts file holds a zero character, text after it would be hidden\r\n";
    case TextRefusal::kIncomplete: return L"hosts file text does not fill the file, not read in full\r\n";
    case TextRefusal::kUnreadable: return L"hosts file could not be read\r\n";
    case TextRefusal::kUndecodable: return L"hosts file bytes fit no code page, not read\r\n";
  }
  return L"hosts file not read in full\r\n";
}

constexpr wchar_t kMutexTimedOut[] = L"hosts mutex wait timed out, hosts file not read\r\n";
constexpr wchar_t kNotOpened[] = L"hosts file could not be opened, not read\r\n";
constexpr wchar_t kPlainLines[] = L"hosts file with a Unicode mark holds plain-text lines\r\n";
constexpr wchar_t kRewriteWouldHide[] =
    L"hosts file rewrite in UTF-16 would hold plain-text lines, hosts file left as it is\r\n";
constexpr wchar_t kNoPins[] =
    L"anti-hijack settings could not be loaded, hosts lines other than localhost cannot be judged\r\n";
constexpr wchar_t kNoPinsNoRepair[] = L"anti-hijack settings could not be loaded, hosts file left as it is\r\n";

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringLetterCase(text.substr(0, prefix.size()), prefix);
}

// Whether bytes of a rewrite read back as exactly text through the whole reader: marks first,
// then detection. ANSI bytes may begin with what reads as a mark (FF FE), detection may take
// them for another encoding (even-length Latin text for UTF-16, for example) or find no code page
// for them. A rewrite that would read back otherwise, or not at all, would hide its lines from
// the next check.
bool ReadsBackAs(const std::string& bytes, const std::wstring& text) {
  const DecodedText reread = DecodeFileBytes(bytes);
  return reread.ok && reread.refusal == TextRefusal::kNone && reread.text == text;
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
  pinsLoaded_ = QV::LoadAntiHijackPins(&pins_);
  pinIndex_ = HostsPinIndex(pins_);
  return pinsLoaded_;
}

void QVHostsStore::ReadHostsText(Reading* reading) {
  reading->text.clear();
  reading->unread = nullptr;
  reading->plainBytes.clear();
  MutexGuard hold(&lock_, kMutexWaitMs);
  if (hold.timedOut()) {
    reading->unread = kMutexTimedOut;
    return;
  }
  TextFile file;
  if (!file.Open(hostsPath_)) {
    // A missing file, or an empty one, hides nothing; any other that cannot be opened might.
    os::FileAttributeData data;
    if (os::CurrentMachine().files().GetFileAttributesEx(hostsPath_, &data) &&
        (data.attributes & os::kFileAttributeDirectory) == 0 && data.size != 0) {
      reading->unread = kNotOpened;
    }
    return;
  }
  // UTF-16 and UTF-32 marks: the resolver still reads the bytes as plain text.
  const bool unicodeMark = file.markLength() == 2 || file.markLength() == 4;
  const bool read = file.ReadAll(&reading->text, unicodeMark ? &reading->plainBytes : nullptr);
  reading->unread = RefusalReason(file.refusal());
  if (!read) {
    reading->text.clear();
    if (reading->unread == nullptr) reading->unread = RefusalReason(TextRefusal::kUnreadable);
  }
  file.Close();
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
  if (squeezed.size() == kLocalhostLineLength && EqualsIgnoringLetterCase(squeezed.c_str(), kLocalhostLine)) {
    return true;
  }
  ToLowerLettersInPlace(squeezed);
  if (name.empty()) {
    HostsPinIndex::Fold(squeezed);
    return pinIndex_.Matches(squeezed);
  }
  std::wstring lowerName = name;
  ToLowerLettersInPlace(lowerName);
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

bool QVHostsStore::ReadInFull(const Reading& reading, const std::vector<std::wstring>& names,
                              const wchar_t* function) const {
  if (reading.unread != nullptr) {
    LINKMEND_LOG(kLogLevelStep, function, reading.unread);
    return false;
  }
  if (!PlainEntriesAcceptable(reading.plainBytes, names)) {
    LINKMEND_LOG(kLogLevelStep, function, kPlainLines);
    return false;
  }
  return true;
}

bool QVHostsStore::PlainEntriesAcceptable(const std::string& plainBytes, const std::vector<std::wstring>& names) const {
  PlainEntryReader entries(plainBytes);
  std::wstring line;
  std::wstring squeezed;
  while (entries.Next(&line)) {
    if (!IsLineAcceptableForAll(line, names, &squeezed)) return false;
  }
  return true;
}

bool QVHostsStore::RewriteHidesNothing(const std::string& bytes, const std::vector<std::wstring>& names) const {
  const ByteOrderMark mark =
      FindByteOrderMark(reinterpret_cast<const unsigned char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4));
  if (mark.length != 2 && mark.length != 4) return true;
  return PlainEntriesAcceptable(bytes.substr(static_cast<std::size_t>(mark.length)), names);
}

bool QVHostsStore::Scan(const std::vector<std::wstring>& names) {
  Reading reading;
  ReadHostsText(&reading);
  if (!ReadInFull(reading, names, L"QV::QVHostsStore::Scan")) return false;
  std::string().swap(reading.plainBytes);
  const std::wstring& text = reading.text;
  if (text.empty()) return true;
  HostsLineReader reader(text);
  std::wstring line;
  std::wstring squeezed;
  while (reader.Next(&line)) {
    if (!IsLineAcceptableForAll(line, names, &squeezed)) {
      // Without the pins every line that names a host is rejected: say why.
      if (!pinsLoaded_) LINKMEND_LOG(kLogLevelStep, L"QV::QVHostsStore::Scan", kNoPins);
      return false;
    }
  }
  return true;
}

bool QVHostsStore::Fix(const std::vector<std::wstring>& names) {
  if (!pinsLoaded_) {
    LINKMEND_LOG(kLogLevelStep, L"QV::QVHostsStore::Fix", kNoPinsNoRepair);
    return false;
  }
  std::string bytes;
  {
    Reading reading;
    ReadHostsText(&reading);
    if (!ReadInFull(reading, names, L"QV::QVHostsStore::Fix")) return false;
    std::string().swap(reading.plainBytes);
    std::wstring& text = reading.text;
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
    // A rewrite in UTF-16 must not hand the resolver a plain-text line the check would reject:
    // the other byte order is tried, and when it too would, the file is left as it is.
    if (!RewriteHidesNothing(bytes, names)) {
      bytes = "\xFE\xFF" + Utf16UnitsToBytes(ToUtf16Units(rewritten), true);
      if (!ReadsBackAs(bytes, rewritten) || !RewriteHidesNothing(bytes, names)) {
        LINKMEND_LOG(kLogLevelStep, L"QV::QVHostsStore::Fix", kRewriteWouldHide);
        return false;
      }
    }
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
