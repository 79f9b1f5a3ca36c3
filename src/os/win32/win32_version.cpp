/*
 * Reads the Windows version and processor facts through Win32 calls. RtlGetVersion,
 * GetNativeSystemInfo and IsWow64Process are resolved at run time from modules the process has
 * already loaded, so a missing export makes the method return false instead of stopping the
 * program from loading. Records from GetVersionExW and RtlGetVersion both go through FromRecord
 * into the portable OsVersionInfo. The file also copies a resource out of kernel32 and reads the
 * fixed file version of any file from its version data.
 */
#include "os/win32/win32_version.h"

#include "os/win32/windows_api.h"

#undef GetVersionEx
#undef GetSystemDirectory

namespace os {
namespace win32 {
namespace {

OsVersionInfo FromRecord(const OSVERSIONINFOW& record) {
  OsVersionInfo info;
  info.major = record.dwMajorVersion;
  info.minor = record.dwMinorVersion;
  info.build = record.dwBuildNumber;
  info.platformId = record.dwPlatformId;
  info.servicePack.assign(record.szCSDVersion);
  return info;
}

// An entry point of a library the process has already loaded; null when either is missing.
FARPROC LoadedEntryPoint(const wchar_t* library, const char* name) {
  HMODULE module = ::GetModuleHandleW(library);
  return module == nullptr ? nullptr : ::GetProcAddress(module, name);
}

// Casting through void* turns the FARPROC into the wanted function pointer type; a null FARPROC
// stays null, which each caller tests.
template <class Fn>
Fn EntryPoint(const wchar_t* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadedEntryPoint(library, name)));
}

}  // namespace

bool Win32Version::GetVersionEx(OsVersionInfo* info) {
  OSVERSIONINFOW record;
  ZeroMemory(&record, sizeof(record));
  record.dwOSVersionInfoSize = sizeof(record);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExW(&record)) return false;
#pragma GCC diagnostic pop
  *info = FromRecord(record);
  return true;
}

bool Win32Version::RtlGetVersion(OsVersionInfo* info, std::int32_t* status) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  RtlGetVersionFn rtlGetVersion = EntryPoint<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  // false means only that ntdll does not export the call; a failing call still returns true, with
  // its status in *status and info written only when that status is 0.
  if (rtlGetVersion == nullptr) return false;
  OSVERSIONINFOW record;
  ZeroMemory(&record, sizeof(record));
  record.dwOSVersionInfoSize = sizeof(record);
  *status = rtlGetVersion(&record);
  if (*status == 0) *info = FromRecord(record);
  return true;
}

bool Win32Version::GetNativeProcessorArchitecture(std::uint16_t* architecture) {
  using GetNativeSystemInfoFn = void(WINAPI*)(SYSTEM_INFO*);
  GetNativeSystemInfoFn getNativeSystemInfo =
      EntryPoint<GetNativeSystemInfoFn>(L"kernel32.dll", "GetNativeSystemInfo");
  if (getNativeSystemInfo == nullptr) return false;
  SYSTEM_INFO system;
  ZeroMemory(&system, sizeof(system));
  getNativeSystemInfo(&system);
  *architecture = system.wProcessorArchitecture;
  return true;
}

bool Win32Version::IsWow64Process(bool* wow64) {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
  // GetModuleHandleW adds ".dll" to a name without an extension, so "kernel32" finds the same
  // module as the full name above.
  IsWow64ProcessFn isWow64Process = EntryPoint<IsWow64ProcessFn>(L"kernel32", "IsWow64Process");
  if (isWow64Process == nullptr) return false;
  BOOL answer = FALSE;
  // A failed call returns false with *wow64 untouched, the same as a missing export.
  if (!isWow64Process(::GetCurrentProcess(), &answer)) return false;
  *wow64 = answer != FALSE;
  return true;
}

std::uint32_t Win32Version::GetSystemDirectory(std::wstring* directory) {
  wchar_t buffer[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
  // GetSystemDirectoryW returns 0 on failure and the needed size when MAX_PATH is too small.
  // directory is set only when the path fit, but the length is returned in every case so the
  // caller can tell these cases apart.
  if (length > 0 && length < MAX_PATH) directory->assign(buffer, length);
  return length;
}

bool Win32Version::GetKernel32VersionResource(std::vector<std::uint8_t>* bytes) {
  HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return false;
  HRSRC resource = ::FindResourceW(kernel32, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
  if (resource == nullptr) return false;
  HGLOBAL loaded = ::LoadResource(kernel32, resource);
  if (loaded == nullptr) return false;
  const void* data = ::LockResource(loaded);
  const DWORD size = ::SizeofResource(kernel32, resource);
  // The locked data belongs to the loaded module, so it is copied into bytes rather than kept as a
  // pointer.
  if (data == nullptr || size == 0) return false;
  const std::uint8_t* first = static_cast<const std::uint8_t*>(data);
  bytes->assign(first, first + size);
  return true;
}

bool Win32Version::GetFileVersion(const std::wstring& file, FileVersion* version) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &handle);
  if (size == 0) return false;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) * 2, 0);
  if (!::GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  // The root query "\" asks for the VS_FIXEDFILEINFO block; a shorter answer is rejected before
  // the cast below reads it.
  if (!::VerQueryValueW(buffer.data(), L"\\", &value, &length) || value == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  version->fileVersionMS = fixed->dwFileVersionMS;
  version->fileVersionLS = fixed->dwFileVersionLS;
  return true;
}

}  // namespace win32
}  // namespace os
