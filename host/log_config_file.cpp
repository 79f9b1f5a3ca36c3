/*
 * Installs and removes the logger entry by writing the configuration in place.
 * ScopedLogConfigEntry::Install reads the file, builds new text with NewLogConfig or AddExeEntry,
 * keeps the path, the original bytes and whether the file existed, then overwrites the file;
 * Restore writes those bytes back or deletes the file that was created. installed_ is exchanged
 * atomically, so only one Restore per install acts.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "log_config_file.h"
#include "log_config_text.h"
#include "win_handles.h"

namespace linkmend_host {
namespace {

// Larger configurations are refused rather than read: the logger's file is a few lines.
const DWORD kMaxConfigBytes = 1 << 20;

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::wstring& path, std::string* bytes) {
  ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    // No file, or not even its directory.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing : ReadResult::kFailed;
  }
  LARGE_INTEGER size;
  // Files over 1 MiB are refused before any buffer is allocated.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxConfigBytes) return ReadResult::kFailed;
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile; otherwise one read must return every byte.
  if (!bytes->empty() && (!ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) ||
                          read != bytes->size()))
    return ReadResult::kFailed;
  return ReadResult::kRead;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file before anything is written.
  ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  DWORD written = 0;
  // Empty bytes succeed once the file has been created and truncated.
  return bytes.empty() ||
         (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
          written == bytes.size());
}

std::wstring DirectoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

bool ScopedLogConfigEntry::Install(const std::wstring& configPath, const std::string& exeNameUtf8, uint32_t level,
                                   std::string* error) {
  std::string original;
  const ReadResult read = ReadWholeFile(configPath, &original);
  if (read == ReadResult::kFailed) {
    *error = "it cannot be read (or is larger than 1 MiB)";
    return false;
  }
  std::string updated;
  if (read == ReadResult::kMissing) {
    updated = NewLogConfig(exeNameUtf8, level);
    const std::wstring directory = DirectoryOf(configPath);
    if (!directory.empty()) CreateDirectoryW(directory.c_str(), nullptr);  // may exist already
  } else if (!AddExeEntry(original, exeNameUtf8, level, &updated, error)) {
    return false;
  }
  // Set before the write, so the Restore after a failed write knows what to put back.
  path_ = configPath;
  original_ = original;
  existed_ = read == ReadResult::kRead;
  if (!WriteWholeFile(configPath, updated)) {
    *error = "it cannot be written";
    // A failed write may have truncated the file already.
    installed_ = 1;
    Restore();
    return false;
  }
  installed_ = 1;
  return true;
}

void ScopedLogConfigEntry::Restore() {
  // The exchange returns the old value: of repeated or concurrent calls, only the one that finds 1
  // restores.
  if (InterlockedExchange(&installed_, 0) == 0) return;
  if (existed_) WriteWholeFile(path_, original_);
  else DeleteFileW(path_.c_str());
}

}  // namespace linkmend_host
