// windows.h first: its A/W macros carry the names of the seam's calls and are dropped here.
#include "os/win32/windows_api.h"
#undef GetFileAttributes
#undef GetFileAttributesEx
#undef SetFileAttributes
#undef CreateFile
#undef FindFirstFile
#undef FindNextFile
#undef CreateDirectory
#undef RemoveDirectory
#undef DeleteFile
#undef MoveFileEx

#include "os/win32/win32_files.h"

namespace os {
namespace win32 {
namespace {

// Rebuilds a 64-bit size from the two DWORD halves Win32 reports: high 1 and low 5 give
// 4294967301.
std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// Keeps only the attributes, the full size and the null-terminated name; times and the short name
// are dropped.
void CopyFindData(const WIN32_FIND_DATAW& found, FindData* data) {
  data->attributes = found.dwFileAttributes;
  data->size = Join(found.nFileSizeHigh, found.nFileSizeLow);
  data->name = found.cFileName;
}

}  // namespace

// Returns the system's value unchanged, so the failure value INVALID_FILE_ATTRIBUTES reaches the
// caller as is.
std::uint32_t Win32Files::GetFileAttributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

bool Win32Files::GetFileAttributesEx(const std::wstring& path, FileAttributeData* data) {
  WIN32_FILE_ATTRIBUTE_DATA found;
  // On failure *data is left untouched and the last error is the system's.
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &found)) return false;
  data->attributes = found.dwFileAttributes;
  data->size = Join(found.nFileSizeHigh, found.nFileSizeLow);
  return true;
}

bool Win32Files::SetFileAttributes(const std::wstring& path, std::uint32_t attributes) {
  return ::SetFileAttributesW(path.c_str(), attributes) != FALSE;
}

Handle Win32Files::CreateFile(const std::wstring& path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  // No security attributes and no template file; a failed open returns INVALID_HANDLE_VALUE, not
  // null.
  return ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flagsAndAttributes, nullptr);
}

bool Win32Files::ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t* read) {
  DWORD count = 0;
  // Synchronous only, with no OVERLAPPED; the count goes through a local, so read may be null and
  // is set only on success.
  if (!::ReadFile(file, buffer, size, &count, nullptr)) return false;
  if (read != nullptr) *read = count;
  return true;
}

bool Win32Files::WriteFile(Handle file, const void* data, std::uint32_t size, std::uint32_t* written) {
  DWORD count = 0;
  // Same pattern as ReadFile: written may be null and is set only on success.
  if (!::WriteFile(file, data, size, &count, nullptr)) return false;
  if (written != nullptr) *written = count;
  return true;
}

bool Win32Files::SetFilePointer(Handle file, std::int64_t distance, std::uint32_t method,
                                std::uint64_t* newPosition) {
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER position;
  // The whole 64-bit distance goes in one call, and method is passed through as the move method.
  if (!::SetFilePointerEx(file, move, &position, method)) return false;
  if (newPosition != nullptr) *newPosition = static_cast<std::uint64_t>(position.QuadPart);
  return true;
}

// Unlike the out-parameters of the read, write and seek calls, size must not be null: it is
// written whenever the call succeeds.
bool Win32Files::GetFileSize(Handle file, std::uint64_t* size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(file, &value)) return false;
  *size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

bool Win32Files::GetFileInformationByHandle(Handle file, FileInformation* information) {
  BY_HANDLE_FILE_INFORMATION found;
  // Only the attributes, the size and the link count are kept from the handle's information.
  if (!::GetFileInformationByHandle(file, &found)) return false;
  information->attributes = found.dwFileAttributes;
  information->size = Join(found.nFileSizeHigh, found.nFileSizeLow);
  information->numberOfLinks = found.nNumberOfLinks;
  return true;
}

bool Win32Files::CloseHandle(Handle file) { return ::CloseHandle(file) != FALSE; }

Handle Win32Files::FindFirstFile(const std::wstring& pattern, FindData* data) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  // data is filled only when a search opened; the returned handle belongs to the caller and is
  // closed with FindClose.
  if (search != INVALID_HANDLE_VALUE) CopyFindData(found, data);
  return search;
}

bool Win32Files::FindNextFile(Handle search, FindData* data) {
  WIN32_FIND_DATAW found;
  // At the end of a directory this fails with ERROR_NO_MORE_FILES, and data keeps the previous
  // entry.
  if (!::FindNextFileW(search, &found)) return false;
  CopyFindData(found, data);
  return true;
}

bool Win32Files::FindClose(Handle search) { return ::FindClose(search) != FALSE; }

bool Win32Files::CreateDirectory(const std::wstring& path) { return ::CreateDirectoryW(path.c_str(), nullptr) != FALSE; }

bool Win32Files::RemoveDirectory(const std::wstring& path) { return ::RemoveDirectoryW(path.c_str()) != FALSE; }

bool Win32Files::DeleteFile(const std::wstring& path) { return ::DeleteFileW(path.c_str()) != FALSE; }

// flags go through as the MOVEFILE_ bits of MoveFileExW.
bool Win32Files::MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) {
  return ::MoveFileExW(from.c_str(), to.c_str(), flags) != FALSE;
}

}  // namespace win32
}  // namespace os
