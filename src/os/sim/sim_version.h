// The simulated machine's Windows release, architecture, system directory and file version
// resources. By default: 32-bit Windows 7 SP1 (6.1.7601), as a fresh Wine prefix reports.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/version.h"

namespace os {
namespace sim {

class SimKernel;

class SimVersion final : public Version {
 public:
  explicit SimVersion(SimKernel& kernel);

  bool GetVersionEx(OsVersionInfo* info) override;
  bool RtlGetVersion(OsVersionInfo* info, std::int32_t* status) override;
  bool GetNativeProcessorArchitecture(std::uint16_t* architecture) override;
  bool IsWow64Process(bool* wow64) override;
  std::uint32_t GetSystemDirectory(std::wstring* directory) override;
  bool GetKernel32VersionResource(std::vector<std::uint8_t>* bytes) override;
  bool GetFileVersion(const std::wstring& file, FileVersion* version) override;

  // Set-up.
  // What GetVersionExW reports; RtlGetVersion reports the same unless set on its own.
  void SetVersionEx(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                    std::uint32_t platformId = kVerPlatformWin32Nt);
  void FailVersionEx(std::uint32_t error);
  void SetRtlGetVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                        std::uint32_t platformId = kVerPlatformWin32Nt);
  void FailRtlGetVersion(std::int32_t status);
  void RemoveRtlGetVersion();
  // kernel32's file version; builds a well-formed version resource.
  void SetKernel32FileVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                              std::uint16_t revision = 0);
  // Any bytes as kernel32's version resource; nullopt: the resource cannot be found.
  void SetKernel32VersionResource(std::optional<std::vector<std::uint8_t>> bytes);
  void SetNativeProcessorArchitecture(std::uint16_t architecture);
  void RemoveGetNativeSystemInfo();
  void SetWow64(bool wow64);
  void RemoveIsWow64Process();
  void FailIsWow64Process(std::uint32_t error);
  // The system directory; GetSystemDirectoryW answers its length (or the size it needs).
  void SetSystemDirectory(const std::wstring& directory);
  void FailGetSystemDirectory(std::uint32_t error);
  // The file version resource of a file, by name as the caller passes it (case-insensitive).
  void SetFileVersion(const std::wstring& file, std::uint16_t major, std::uint16_t minor, std::uint16_t build = 0,
                      std::uint16_t revision = 0);

  // A well-formed VS_VERSION_INFO block carrying a file version.
  static std::vector<std::uint8_t> BuildVersionResource(std::uint16_t major, std::uint16_t minor,
                                                        std::uint16_t build, std::uint16_t revision);

 private:
  SimKernel& kernel_;
  std::mutex lock_;
  OsVersionInfo versionEx_;
  std::uint32_t versionExError_ = 0;
  std::optional<OsVersionInfo> rtlVersion_;  // nullopt: same as GetVersionExW
  bool rtlMissing_ = false;
  std::int32_t rtlStatus_ = 0;
  std::optional<std::vector<std::uint8_t>> kernel32Resource_;
  bool nativeInfoMissing_ = false;
  std::uint16_t architecture_ = 0;
  bool wow64_ = false;
  bool wow64Missing_ = false;
  std::uint32_t wow64Error_ = 0;
  std::wstring systemDirectory_ = L"C:\\windows\\system32";
  std::uint32_t systemDirectoryError_ = 0;
  std::map<std::wstring, FileVersion> fileVersions_;  // folded names
};

}  // namespace sim
}  // namespace os
