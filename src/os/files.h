// Files and directories: the kernel's file calls. Paths are passed as given, long-path forms
// ("\\?\C:\...") included.
#pragma once

#include <cstdint>
#include <string>

#include "os/types.h"

namespace os {

constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr std::uint32_t kFileAttributeReadOnly = 0x1;
constexpr std::uint32_t kFileAttributeHidden = 0x2;
constexpr std::uint32_t kFileAttributeSystem = 0x4;
constexpr std::uint32_t kFileAttributeDirectory = 0x10;
constexpr std::uint32_t kFileAttributeArchive = 0x20;
constexpr std::uint32_t kFileAttributeNormal = 0x80;
constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;

// CreateFileW access, sharing, disposition and flags.
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
constexpr std::uint32_t kFileReadAttributes = 0x80;
constexpr std::uint32_t kFileShareRead = 0x1;
constexpr std::uint32_t kFileShareWrite = 0x2;
constexpr std::uint32_t kFileShareDelete = 0x4;
constexpr std::uint32_t kCreateNew = 1;
constexpr std::uint32_t kCreateAlways = 2;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kOpenAlways = 4;
constexpr std::uint32_t kTruncateExisting = 5;
constexpr std::uint32_t kFileFlagBackupSemantics = 0x02000000u;  // needed to open a directory
constexpr std::uint32_t kFileFlagOpenReparsePoint = 0x00200000u;  // open a link itself, not its target

// SetFilePointerEx methods and MoveFileExW flags.
constexpr std::uint32_t kFileBegin = 0;
constexpr std::uint32_t kFileCurrent = 1;
constexpr std::uint32_t kFileEnd = 2;
constexpr std::uint32_t kMoveFileReplaceExisting = 0x1;

constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorNoMoreFiles = 18;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorFileExists = 80;
constexpr std::uint32_t kErrorDirNotEmpty = 145;

// GetFileAttributesExW, standard information level.
struct FileAttributeData {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
};

// One entry of a directory search (WIN32_FIND_DATAW).
struct FindData {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::wstring name;
};

// GetFileInformationByHandle.
struct FileInformation {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint32_t numberOfLinks = 0;
};

// File handles are invalid as InvalidHandle(), as CreateFileW and FindFirstFileW give them.
class Files {
 public:
  virtual ~Files() = default;
  virtual std::uint32_t GetFileAttributes(const std::wstring& path) = 0;
  virtual bool GetFileAttributesEx(const std::wstring& path, FileAttributeData* data) = 0;
  virtual bool SetFileAttributes(const std::wstring& path, std::uint32_t attributes) = 0;
  // CreateFileW without security attributes or template.
  virtual Handle CreateFile(const std::wstring& path, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition, std::uint32_t flagsAndAttributes) = 0;
  virtual bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t* read) = 0;
  virtual bool WriteFile(Handle file, const void* data, std::uint32_t size, std::uint32_t* written) = 0;
  // SetFilePointerEx; newPosition may be null.
  virtual bool SetFilePointer(Handle file, std::int64_t distance, std::uint32_t method, std::uint64_t* newPosition) = 0;
  // GetFileSizeEx.
  virtual bool GetFileSize(Handle file, std::uint64_t* size) = 0;
  virtual bool GetFileInformationByHandle(Handle file, FileInformation* information) = 0;
  virtual bool CloseHandle(Handle file) = 0;
  // FindFirstFileW / FindNextFileW / FindClose.
  virtual Handle FindFirstFile(const std::wstring& pattern, FindData* data) = 0;
  virtual bool FindNextFile(Handle search, FindData* data) = 0;
  virtual bool FindClose(Handle search) = 0;
  // CreateDirectoryW with default security.
  virtual bool CreateDirectory(const std::wstring& path) = 0;
  virtual bool RemoveDirectory(const std::wstring& path) = 0;
  virtual bool DeleteFile(const std::wstring& path) = 0;
  virtual bool MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) = 0;
};

}  // namespace os
