/*
 * The Files seam on the real system: each method makes a single Win32 call and passes paths as
 * null-terminated wide strings. BOOL results become bool, split 64-bit sizes are joined, and
 * out-records are written only when the call succeeds. Handles from CreateFile and FindFirstFile
 * belong to the caller, to be closed with CloseHandle and FindClose; on failure they are
 * INVALID_HANDLE_VALUE.
 */
#pragma once

#include "os/files.h"

namespace os {
namespace win32 {

class Win32Files final : public Files {
 public:
  std::uint32_t GetFileAttributes(const std::wstring& path) override;
  bool GetFileAttributesEx(const std::wstring& path, FileAttributeData* data) override;
  bool SetFileAttributes(const std::wstring& path, std::uint32_t attributes) override;
  Handle CreateFile(const std::wstring& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                    std::uint32_t flagsAndAttributes) override;
  bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t* read) override;
  bool WriteFile(Handle file, const void* data, std::uint32_t size, std::uint32_t* written) override;
  bool SetFilePointer(Handle file, std::int64_t distance, std::uint32_t method, std::uint64_t* newPosition) override;
  bool GetFileSize(Handle file, std::uint64_t* size) override;
  bool GetFileInformationByHandle(Handle file, FileInformation* information) override;
  bool CloseHandle(Handle file) override;
  Handle FindFirstFile(const std::wstring& pattern, FindData* data) override;
  bool FindNextFile(Handle search, FindData* data) override;
  bool FindClose(Handle search) override;
  bool CreateDirectory(const std::wstring& path) override;
  bool RemoveDirectory(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) override;
};

}  // namespace win32
}  // namespace os
