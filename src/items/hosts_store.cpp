#include "items/hosts_store.h"

#include <algorithm>

#include "os/machine.h"
#include "os/owned_handles.h"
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

constexpr const wchar_t kTcpipParameters[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr std::uint32_t kMaxDataBasePathBytes = 2048;
constexpr std::uint32_t kFileAttributeDevice = 0x40;
constexpr std::uint32_t kFileAttributeSparse = 0x200;
constexpr std::uint32_t kFileAttributeCompressed = 0x800;
constexpr std::uint32_t kFileAttributeEncrypted = 0x4000;
// Attribute bits that SetFileAttributesW cannot set.
constexpr std::uint32_t kUnsettableAttributes = os::kFileAttributeDirectory | kFileAttributeDevice |
                                                kFileAttributeSparse | os::kFileAttributeReparsePoint |
                                                kFileAttributeCompressed | kFileAttributeEncrypted;

// The hosts directory as the TCP/IP parameters give it, environment references expanded.
bool ReadDataBasePath(std::wstring* directory) {
  LoadLibraryCached(L"Advapi32.dll");
  os::Registry& registry = os::CurrentMachine().registry();
  os::RegKey raw = nullptr;
  if (registry.OpenKey(os::HkeyLocalMachine(), kTcpipParameters, os::kKeyRead, &raw) != os::kErrorSuccess) {
    return false;
  }
  os::UniqueRegKey key(raw);
  os::RegValue value;
  if (registry.QueryValue(key.get(), L"DataBasePath", kMaxDataBasePathBytes, &value) != os::kErrorSuccess ||
      (value.type != os::kRegSz && value.type != os::kRegExpandSz)) {
    return false;
  }
  *directory = ExpandEnvironment(os::RegDataString(value.data));
  return !directory->empty();
}

// The line without blanks, tabs and line ends; empty for an over-long line.
std::wstring Squeeze(const std::wstring& line) {
  std::wstring squeezed;
  if (Utf16Length(line) > QVHostsStore::kMaxLineLength) return squeezed;
  for (wchar_t c : line) {
    if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') squeezed.push_back(c);
  }
  return squeezed;
}

// Logs why the hosts file is taken as suspect without looking at its lines. True when it is.
bool IsRefusedHostsFile(TextFile::Refusal refusal, const wchar_t* function, int line) {
  switch (refusal) {
    case TextFile::Refusal::kNone: return false;
    case TextFile::Refusal::kTooLarge:
      LogStatement(kLogLevelStep, L"hosts file larger than the read limit, not read\r\n", __FILE__, function, line);
      return true;
    case TextFile::Refusal::kZeroCharacter:
      LogStatement(kLogLevelStep, L"hosts file holds a zero character, text after it would be hidden\r\n", __FILE__,
                   function, line);
      return true;
    case TextFile::Refusal::kIncomplete:
      LogStatement(kLogLevelStep, L"hosts file text does not fill the file, not read in full\r\n", __FILE__, function,
                   line);
      return true;
  }
  return true;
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

std::vector<std::wstring> HostsLines(std::wstring text) {
  ReplaceAll(text, L"\r", L"");
  return SplitLines(text);
}

std::string EncodeHostsText(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  bool ok = true;
  const std::string ansi = WideToMultiByte(text.data(), static_cast<int>(text.size()), os::kCodePageAnsi, &ok);
  if (ok && MultiByteToWide(ansi.data(), static_cast<int>(ansi.size()), os::kCodePageAnsi) == text &&
      ReadsBackAs(ansi, text)) {
    return ansi;
  }
  const std::string utf8 = WideToUtf8(text);
  if (Utf8ToWide(utf8) == text) return "\xEF\xBB\xBF" + utf8;
  // An unpaired surrogate has no UTF-8 form; UTF-16LE keeps every unit as it was read.
  return "\xFF\xFE" + Utf16UnitsToBytes(ToUtf16Units(text), false);
}

QVHostsStore::QVHostsStore() {
  os::Sync& sync = os::CurrentMachine().sync();
  mutex_.reset(sync.CreateMutex(false, kMutexName));
  alreadyExisted_ = mutex_ && sync.GetLastError() == os::kErrorAlreadyExists;
  lock_.mutex = mutex_.get();
}

QVHostsStore::~QVHostsStore() = default;

bool QVHostsStore::Init() {
  std::wstring directory;
  if (!ReadDataBasePath(&directory)) return false;
  hostsPath_ = CombinePath(directory, L"hosts");
  if (hostsPath_.empty()) return false;
  return LoadAntiHijackPins();
}

bool QVHostsStore::LoadAntiHijackPins() { return QV::LoadAntiHijackPins(&pins_); }

bool QVHostsStore::ReadHostsText(std::wstring* text, TextFile::Refusal* refusal) {
  text->clear();
  if (refusal != nullptr) *refusal = TextFile::Refusal::kNone;
  MutexGuard hold(&lock_);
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
  std::wstring squeezed = Squeeze(line);
  if (squeezed.empty() || squeezed[0] == L'#') return true;
  if (EqualsNoCase(squeezed, std::wstring(L"127.0.0.1localhost"))) return true;
  ToLowerInPlace(squeezed);
  if (name.empty()) {
    for (const auto& pin : pins_) {
      if (EqualsNoCase(pin.second + pin.first, squeezed)) return true;
    }
    return false;
  }
  std::wstring lowerName = name;
  ToLowerInPlace(lowerName);
  if (squeezed.find(lowerName) == std::wstring::npos) return true;
  auto pin = pins_.find(name);
  return pin != pins_.end() && StartsWithNoCase(squeezed, pin->second);
}

bool QVHostsStore::IsLineAcceptableForAll(const std::wstring& line, const std::vector<std::wstring>& names) const {
  if (names.empty()) return IsLineAcceptable(line, std::wstring());
  for (const std::wstring& name : names) {
    if (!IsLineAcceptable(line, name)) return false;
  }
  return true;
}

bool QVHostsStore::Scan(const std::vector<std::wstring>& names) {
  std::wstring text;
  TextFile::Refusal refusal = TextFile::Refusal::kNone;
  ReadHostsText(&text, &refusal);
  if (IsRefusedHostsFile(refusal, L"QV::QVHostsStore::Scan", __LINE__)) return false;
  if (text.empty()) return true;
  for (const std::wstring& line : HostsLines(text)) {
    if (!IsLineAcceptableForAll(line, names)) return false;
  }
  return true;
}

bool QVHostsStore::Fix(const std::vector<std::wstring>& names) {
  std::wstring text;
  TextFile::Refusal refusal = TextFile::Refusal::kNone;
  ReadHostsText(&text, &refusal);
  if (IsRefusedHostsFile(refusal, L"QV::QVHostsStore::Fix", __LINE__)) return false;
  if (text.empty()) return true;
  std::vector<std::wstring> lines = HostsLines(text);
  // Only carriage returns: no line to comment out, and nothing to rewrite.
  if (lines.empty()) return true;
  for (std::wstring& line : lines) {
    if (!IsLineAcceptableForAll(line, names)) line.insert(0, L"#");
  }
  const std::wstring fixPath = hostsPath_ + L".fix";
  os::UniqueFileHandle file;
  if (!WriteSideFile(fixPath, EncodeHostsText(lines), &file)) return false;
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
