/*
 * Simulates the version and platform queries for tests. Each getter reads its state under one
 * mutex and either returns the configured value or fails with a configured error or missing entry
 * point, and each setter replaces that state. The default describes 6.1 build 7601 Service Pack 1,
 * with a kernel32 version resource built in memory as little-endian bytes. File versions are
 * stored and looked up by folded name, so lookups match on the same folding as the setters.
 */
#include "os/sim/sim_version.h"

#include "os/sim/sim_fold.h"
#include "os/sim/sim_kernel.h"
#include "os/types.h"

namespace os {
namespace sim {
namespace {

// Little-endian: 0x1234 at offset 8 puts 0x34 at byte 8 and 0x12 at byte 9.
void PutWord(std::vector<std::uint8_t>* bytes, std::size_t offset, std::uint16_t value) {
  (*bytes)[offset] = static_cast<std::uint8_t>(value & 0xFF);
  (*bytes)[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low word goes first, so 0x00010000 is written as bytes 00 00 01 00.
void PutDword(std::vector<std::uint8_t>* bytes, std::size_t offset, std::uint32_t value) {
  PutWord(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  PutWord(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Fields not set here keep their defaults; the constructor adds the service pack separately.
OsVersionInfo MakeVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint32_t platformId) {
  OsVersionInfo info;
  info.major = major;
  info.minor = minor;
  info.build = build;
  info.platformId = platformId;
  return info;
}

}  // namespace

// RtlGetVersion answers from versionEx_ until SetRtlGetVersion gives it its own version.
SimVersion::SimVersion(SimKernel& kernel) : kernel_(kernel) {
  versionEx_ = MakeVersion(6, 1, 7601, kVerPlatformWin32Nt);
  versionEx_.servicePack = L"Service Pack 1";
  kernel32Resource_ = BuildVersionResource(6, 1, 7601, 17514);
}

std::vector<std::uint8_t> SimVersion::BuildVersionResource(std::uint16_t major, std::uint16_t minor,
                                                           std::uint16_t build, std::uint16_t revision) {
  // VS_VERSIONINFO: wLength, wValueLength, wType, "VS_VERSION_INFO", padding to 4 bytes, then
  // VS_FIXEDFILEINFO (52 bytes) at offset 40.
  std::vector<std::uint8_t> bytes(92, 0);
  // The 15 key characters take bytes 6 to 35. Bytes 36 to 39, the terminator and padding, stay
  // zero because the vector starts zeroed.
  PutWord(&bytes, 0, static_cast<std::uint16_t>(bytes.size()));
  PutWord(&bytes, 2, 52);
  PutWord(&bytes, 4, 0);
  const std::wstring key = L"VS_VERSION_INFO";
  for (std::size_t i = 0; i < key.size(); ++i) PutWord(&bytes, 6 + 2 * i, static_cast<std::uint16_t>(key[i]));
  PutDword(&bytes, 40, 0xFEEF04BDu);  // dwSignature
  PutDword(&bytes, 44, 0x00010000u);  // dwStrucVersion
  // The file version goes at 48 and 52 and the product version at 56 and 60, with the same values.
  // Example: 6.1 gives 0x00060001, and 7601.17514 gives (7601 << 16) | 17514. All later fields
  // stay zero.
  PutDword(&bytes, 48, (static_cast<std::uint32_t>(major) << 16) | minor);
  PutDword(&bytes, 52, (static_cast<std::uint32_t>(build) << 16) | revision);
  PutDword(&bytes, 56, (static_cast<std::uint32_t>(major) << 16) | minor);
  PutDword(&bytes, 60, (static_cast<std::uint32_t>(build) << 16) | revision);
  return bytes;
}

bool SimVersion::GetVersionEx(OsVersionInfo* info) {
  std::lock_guard<std::mutex> hold(lock_);
  // A set error takes precedence over the version until SetVersionEx clears it.
  if (versionExError_ != 0) {
    kernel_.SetLastError(versionExError_);
    return false;
  }
  *info = versionEx_;
  return true;
}

bool SimVersion::RtlGetVersion(OsVersionInfo* info, std::int32_t* status) {
  std::lock_guard<std::mutex> hold(lock_);
  // false means the entry point is missing, and no status is written. A nonzero status is returned
  // with info left untouched.
  if (rtlMissing_) return false;
  *status = rtlStatus_;
  // Without a version of its own, this answers from versionEx_ even while GetVersionEx is set to
  // fail.
  if (rtlStatus_ == 0) *info = rtlVersion_ ? *rtlVersion_ : versionEx_;
  return true;
}

bool SimVersion::GetNativeProcessorArchitecture(std::uint16_t* architecture) {
  std::lock_guard<std::mutex> hold(lock_);
  if (nativeInfoMissing_) return false;
  *architecture = architecture_;
  return true;
}

bool SimVersion::IsWow64Process(bool* wow64) {
  std::lock_guard<std::mutex> hold(lock_);
  // A removed entry point is checked before a configured error.
  if (wow64Missing_) {
    kernel_.SetLastError(127);  // ERROR_PROC_NOT_FOUND from GetProcAddress
    return false;
  }
  if (wow64Error_ != 0) {
    kernel_.SetLastError(wow64Error_);
    return false;
  }
  *wow64 = wow64_;
  return true;
}

std::uint32_t SimVersion::GetSystemDirectory(std::wstring* directory) {
  std::lock_guard<std::mutex> hold(lock_);
  if (systemDirectoryError_ != 0) {
    kernel_.SetLastError(systemDirectoryError_);
    return 0;
  }
  const std::uint32_t length = static_cast<std::uint32_t>(Utf16Length(systemDirectory_));
  // A length of 260 or more returns length + 1 and leaves directory untouched, without setting an
  // error. Example: 300 returns 301, while 259 is copied and returns 259.
  if (length >= 260) return length + 1;
  *directory = systemDirectory_;
  return length;
}

bool SimVersion::GetKernel32VersionResource(std::vector<std::uint8_t>* bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  // An empty optional, set by SetKernel32VersionResource, makes the lookup fail.
  if (!kernel32Resource_) {
    kernel_.SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND
    return false;
  }
  *bytes = *kernel32Resource_;
  return true;
}

bool SimVersion::GetFileVersion(const std::wstring& file, FileVersion* version) {
  std::lock_guard<std::mutex> hold(lock_);
  // The name is folded the same way as in SetFileVersion, so the two agree on which names are
  // equal.
  auto it = fileVersions_.find(FoldName(file));
  if (it == fileVersions_.end()) {
    kernel_.SetLastError(kErrorFileNotFound);
    return false;
  }
  *version = it->second;
  return true;
}

void SimVersion::SetVersionEx(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                              std::uint32_t platformId) {
  std::lock_guard<std::mutex> hold(lock_);
  versionEx_ = MakeVersion(major, minor, build, platformId);
  // Setting a version clears an error from FailVersionEx.
  versionExError_ = 0;
}

void SimVersion::FailVersionEx(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  versionExError_ = error;
}

void SimVersion::SetRtlGetVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                                  std::uint32_t platformId) {
  std::lock_guard<std::mutex> hold(lock_);
  rtlVersion_ = MakeVersion(major, minor, build, platformId);
  rtlMissing_ = false;
  // Setting a version also restores a removed entry point and clears a failing status.
  rtlStatus_ = 0;
}

void SimVersion::FailRtlGetVersion(std::int32_t status) {
  std::lock_guard<std::mutex> hold(lock_);
  // The status also applies when RtlGetVersion would answer from versionEx_.
  rtlStatus_ = status;
}

void SimVersion::RemoveRtlGetVersion() {
  std::lock_guard<std::mutex> hold(lock_);
  rtlMissing_ = true;
}

void SimVersion::SetKernel32FileVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                        std::uint16_t revision) {
  std::lock_guard<std::mutex> hold(lock_);
  // Replaces any resource set as raw bytes or removed.
  kernel32Resource_ = BuildVersionResource(major, minor, build, revision);
}

void SimVersion::SetKernel32VersionResource(std::optional<std::vector<std::uint8_t>> bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  kernel32Resource_ = std::move(bytes);
}

void SimVersion::SetNativeProcessorArchitecture(std::uint16_t architecture) {
  std::lock_guard<std::mutex> hold(lock_);
  architecture_ = architecture;
  // Setting an architecture also restores a removed GetNativeSystemInfo.
  nativeInfoMissing_ = false;
}

void SimVersion::RemoveGetNativeSystemInfo() {
  std::lock_guard<std::mutex> hold(lock_);
  nativeInfoMissing_ = true;
}

void SimVersion::SetWow64(bool wow64) {
  std::lock_guard<std::mutex> hold(lock_);
  // This clears neither a removal nor a configured error, and IsWow64Process checks both first.
  wow64_ = wow64;
}

void SimVersion::RemoveIsWow64Process() {
  std::lock_guard<std::mutex> hold(lock_);
  wow64Missing_ = true;
}

void SimVersion::FailIsWow64Process(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  // 0 clears the error, because IsWow64Process treats only a nonzero value as a failure.
  wow64Error_ = error;
}

void SimVersion::SetSystemDirectory(const std::wstring& directory) {
  std::lock_guard<std::mutex> hold(lock_);
  systemDirectory_ = directory;
  // Setting a directory clears an error from FailGetSystemDirectory.
  systemDirectoryError_ = 0;
}

void SimVersion::FailGetSystemDirectory(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  systemDirectoryError_ = error;
}

void SimVersion::SetFileVersion(const std::wstring& file, std::uint16_t major, std::uint16_t minor,
                                std::uint16_t build, std::uint16_t revision) {
  std::lock_guard<std::mutex> hold(lock_);
  FileVersion version;
  // Example: 10.0.19041.1 gives MS 0x000A0000 and LS (19041 << 16) | 1 = 0x4A610001.
  version.fileVersionMS = (static_cast<std::uint32_t>(major) << 16) | minor;
  version.fileVersionLS = (static_cast<std::uint32_t>(build) << 16) | revision;
  // A later call for a name that folds the same replaces the earlier version.
  fileVersions_[FoldName(file)] = version;
}

}  // namespace sim
}  // namespace os
