/*
 * Loads and queries settings. Load clears the store and opens the path's named mutex. Only while
 * holding that mutex does it read the file, retrying the open while another process has it. Parse
 * builds the section maps outside the lock and swaps them in under lock_, which GetString and
 * Clear also take, so a reader sees either an empty store or the complete new contents.
 */
#include "support/config_store.h"

#include <cstdio>
#include <vector>

#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/code_page.h"
#include "support/log.h"
#include "support/sync_guards.h"
#include "support/text_util.h"
#include "support/utf16_text.h"

namespace QV {
namespace {

constexpr const wchar_t kMutexPrefix[] = L"{47FF0D24-E0A5-4163-8546-DE7217D2F141}.";
constexpr std::uint32_t kErrorLockViolation = 33;
constexpr int kOpenAttempts = 40;
// 40 attempts with a sleep between each give at most 39 sleeps, 1950 ms, before OpenShared gives
// up.
constexpr std::uint32_t kOpenRetryMilliseconds = 50;

// Opens the file for reading, retrying while another process holds it.
os::UniqueFileHandle OpenShared(const std::wstring& path) {
  os::Machine& machine = os::CurrentMachine();
  for (int attempt = 0;; ++attempt) {
    os::UniqueFileHandle file(
        machine.files().CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
    if (file) return file;
    const std::uint32_t error = machine.sync().GetLastError();
    // Only sharing and lock violations are retried; any other error returns at once, and the last
    // attempt returns without sleeping.
    if ((error != os::kErrorSharingViolation && error != kErrorLockViolation) || attempt + 1 >= kOpenAttempts) {
      return file;
    }
    machine.clock().Sleep(kOpenRetryMilliseconds);
  }
}

bool ReadBounded(const std::wstring& path, std::string* bytes) {
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file = OpenShared(path);
  if (!file) return false;
  std::uint64_t size = 0;
  if (!files.GetFileSize(file.get(), &size) || size > ConfigStore::kMaxFileSize) return false;
  std::string data(static_cast<std::size_t>(size), '\0');
  std::uint32_t read = 0;
  // size is at most kMaxFileSize here, so it fits the 32-bit count. An empty file skips ReadFile
  // and gives an empty text.
  if (size != 0 && (!files.ReadFile(file.get(), &data[0], static_cast<std::uint32_t>(size), &read) || read > size)) {
    return false;
  }
  // Keeps only the bytes ReadFile reported, so a short read gives a shorter text rather than
  // trailing zeros.
  data.resize(read);
  *bytes = data;
  return true;
}

}  // namespace

ConfigStore::ConfigStore() : lock_(os::CurrentMachine().sync().NewCriticalSection()) {}

ConfigStore::~ConfigStore() = default;

bool ConfigStore::Load(const std::wstring& path) {
  // Cleared first so that every failing return leaves an empty store.
  Clear();
  MutexRecord record;
  record.mutex.reset(os::CurrentMachine().sync().CreateMutex(false, ConfigStoreMutexName(path)));
  if (!record.mutex) return false;
  std::string bytes;
  {
    MutexGuard hold(&record, kMutexWaitMs);
    // A timeout is logged, while any other failed wait fails silently. The file is read inside
    // this block so that the mutex is released before parsing.
    if (hold.timedOut()) {
      LINKMEND_LOG(kLogLevelStep, L"QV::ConfigStore::Load", L"settings mutex wait timed out, settings file not read\r\n");
      return false;
    }
    if (!hold.acquired() || !ReadBounded(path, &bytes)) return false;
  }
  Parse(bytes);
  return true;
}

void ConfigStore::Parse(const std::string& utf8) {
  std::string body = utf8;
  if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
  std::wstring text = Utf8ToWide(body);
  ReplaceAll(text, L"\r", L"");
  std::map<std::wstring, std::map<std::wstring, std::wstring>> sections;
  std::map<std::wstring, std::wstring>* section = nullptr;
  for (const std::wstring& line : SplitLines(text)) {
    if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
    if (line[0] == L'[') {
      const std::size_t end = line.find(L']');
      // A header without ']' drops the keys below it until the next header. A repeated header
      // reopens the same map, so its keys merge.
      section = end == std::wstring::npos ? nullptr : &sections[line.substr(1, end - 1)];
      continue;
    }
    const std::size_t equals = line.find(L'=');
    // Lines before any section are dropped. The key ends at the first '=', and a later duplicate
    // key overwrites an earlier one.
    if (section == nullptr || equals == std::wstring::npos) continue;
    (*section)[line.substr(0, equals)] = line.substr(equals + 1);
  }
  CriticalSectionGuard guard(lock_.get());
  sections_.swap(sections);
}

std::wstring ConfigStore::GetString(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& defaultValue) {
  CriticalSectionGuard guard(lock_.get());
  auto found = sections_.find(section);
  if (found == sections_.end()) return defaultValue;
  auto value = found->second.find(key);
  return value == found->second.end() ? defaultValue : value->second;
}

void ConfigStore::Clear() {
  CriticalSectionGuard guard(lock_.get());
  sections_.clear();
}

std::wstring ConfigStoreMutexName(const std::wstring& path) {
  // FNV-1a over the upper-cased UTF-16 units: the same name on every build.
  std::uint64_t hash = 14695981039346656037ull;
  for (char16_t unit : ToUtf16Units(path)) {
    // Only ASCII letters are upper-cased, and both bytes of each unit are hashed, low byte first.
    const char16_t upper = static_cast<char16_t>(ToUpperAscii(static_cast<wchar_t>(unit)));
    hash = (hash ^ (upper & 0xFF)) * 1099511628211ull;
    hash = (hash ^ (upper >> 8)) * 1099511628211ull;
  }
  wchar_t digits[17];
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  // Sixteen hex digits, most significant first, so the name always has the same length.
  for (int i = 15; i >= 0; --i) {
    digits[i] = kHex[hash & 0xF];
    hash >>= 4;
  }
  digits[16] = L'\0';
  return std::wstring(kMutexPrefix) + digits;
}

}  // namespace QV
