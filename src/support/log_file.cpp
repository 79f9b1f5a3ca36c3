/*
 * Keeps the logger's file writes from being redirected. LogDirectories::Open builds the folder
 * chain level by level and keeps a handle on each level. AppendToLogFile opens the record's file
 * anew for each write and writes only to a plain file with one link. The logger sets a log path
 * only when Open returns a non-empty folder.
 */
#include "support/log_file.h"

#include "os/machine.h"
#include "support/path_util.h"
#include "support/text_util.h"

namespace QV {
namespace {

// Only an entry with the directory bit set and the reparse-point bit clear passes; a file or a
// reparse point fails.
bool IsPlainDirectory(const os::FileInformation& information) {
  return (information.attributes & os::kFileAttributeDirectory) != 0 &&
         (information.attributes & os::kFileAttributeReparsePoint) == 0;
}

}  // namespace

std::wstring LogDirectories::Open(const std::wstring& configDir, const std::wstring& exeName) {
  // Handles from an earlier call are dropped first, so only the chain opened now is held.
  handles_.clear();
  os::Files& files = os::CurrentMachine().files();
  std::wstring directory = configDir;
  NormalizePath(directory, kNormalizeNoTrailingSlash);
  // The empty first level opens configDir itself, so "c:\OrvoAvScan\" is opened as
  // "c:\OrvoAvScan", then "...\Log", then "...\Log\name.exe".
  for (const std::wstring& level : {std::wstring(), std::wstring(L"Log"), exeName}) {
    if (!level.empty()) directory = CombinePath(directory, level);
    // Created inside the verified and held parent; an existing entry is checked below.
    files.CreateDirectory(directory);
    // Read access: an opening for attributes only would not take part in sharing, and the folder
    // could still be renamed away.
    os::UniqueFileHandle handle(files.CreateFile(directory, os::kGenericRead,
                                                 os::kFileShareRead | os::kFileShareWrite, os::kOpenExisting,
                                                 os::kFileFlagBackupSemantics | os::kFileFlagOpenReparsePoint));
    os::FileInformation information;
    // A failure at any level releases every handle taken so far and reports an empty path.
    if (!handle.valid() || !files.GetFileInformationByHandle(handle.get(), &information) ||
        !IsPlainDirectory(information)) {
      handles_.clear();
      return std::wstring();
    }
    // The handle stays in handles_ until Close or the next Open, so this level cannot be renamed
    // or removed while records are written.
    handles_.push_back(std::move(handle));
  }
  return directory;
}

bool AppendToLogFile(const std::wstring& path, const std::string& bytes) {
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericWrite, os::kFileShareRead | os::kFileShareWrite,
                                             os::kOpenAlways,
                                             os::kFileAttributeNormal | os::kFileFlagOpenReparsePoint));
  if (!file.valid()) return false;
  os::FileInformation information;
  // With the reparse flag the open yields a link itself, so a link shows here by its attribute,
  // and a hard link shows as a link count above one.
  if (!files.GetFileInformationByHandle(file.get(), &information) ||
      (information.attributes & (os::kFileAttributeReparsePoint | os::kFileAttributeDirectory)) != 0 ||
      information.numberOfLinks != 1) {
    return false;
  }
  std::uint32_t written = 0;
  // Each write seeks to the end first, so a record lands after whatever another writer appended
  // meanwhile.
  return files.SetFilePointer(file.get(), 0, os::kFileEnd, nullptr) &&
         files.WriteFile(file.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
}

}  // namespace QV
