// Windows release, processor architecture, system directory and file version resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

constexpr std::uint32_t kVerPlatformWin32Nt = 2;
constexpr std::uint16_t kProcessorArchitectureIa64 = 6;
constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;

// OSVERSIONINFOW (and RTL_OSVERSIONINFOW): the size field is implied by the call.
struct OsVersionInfo {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = 0;
  std::wstring servicePack;  // szCSDVersion, at most 127 characters
};

// VS_FIXEDFILEINFO's file version words.
struct FileVersion {
  std::uint32_t fileVersionMS = 0;
  std::uint32_t fileVersionLS = 0;
};

class Version {
 public:
  virtual ~Version() = default;
  // GetVersionExW. The record is untouched on failure.
  virtual bool GetVersionEx(OsVersionInfo* info) = 0;
  // RtlGetVersion, looked up in the loaded ntdll. False when the entry point is missing; otherwise
  // true with its NTSTATUS in *status and, when that is 0, the version in *info.
  virtual bool RtlGetVersion(OsVersionInfo* info, std::int32_t* status) = 0;
  // GetNativeSystemInfo, looked up in the loaded kernel32. False when the entry point is missing.
  virtual bool GetNativeProcessorArchitecture(std::uint16_t* architecture) = 0;
  // IsWow64Process for the current process, looked up in kernel32. False when the entry point is
  // missing or the call fails; *wow64 is untouched then.
  virtual bool IsWow64Process(bool* wow64) = 0;
  // GetSystemDirectoryW with a buffer of 260 characters: the length of the directory, or the size
  // needed when it does not fit, or 0 on failure. *directory is set only when it fits.
  virtual std::uint32_t GetSystemDirectory(std::wstring* directory) = 0;
  // The bytes of the version resource (resource 1 of type RT_VERSION) of the already loaded
  // kernel32.dll, as LockResource shows them. False when any step fails.
  virtual bool GetKernel32VersionResource(std::vector<std::uint8_t>* bytes) = 0;
  // GetFileVersionInfoSizeW, GetFileVersionInfoW into a buffer of twice that size and
  // VerQueryValueW for "\\". False when any of them fails; *version is untouched then.
  virtual bool GetFileVersion(const std::wstring& file, FileVersion* version) = 0;
};

}  // namespace os
