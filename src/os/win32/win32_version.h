/*
 * Declares Win32Version, the final Windows implementation of the Version interface. Most methods
 * return false when the data cannot be read, while GetSystemDirectory returns the length the
 * system call reported.
 */
#pragma once

#include "os/version.h"

namespace os {
namespace win32 {

class Win32Version final : public Version {
 public:
  bool GetVersionEx(OsVersionInfo* info) override;
  bool RtlGetVersion(OsVersionInfo* info, std::int32_t* status) override;
  bool GetNativeProcessorArchitecture(std::uint16_t* architecture) override;
  bool IsWow64Process(bool* wow64) override;
  std::uint32_t GetSystemDirectory(std::wstring* directory) override;
  bool GetKernel32VersionResource(std::vector<std::uint8_t>* bytes) override;
  bool GetFileVersion(const std::wstring& file, FileVersion* version) override;
};

}  // namespace win32
}  // namespace os
