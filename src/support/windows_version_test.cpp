/*
 * Runs GetWindowsVersion and IsNative64BitSystem against a simulated machine. Each case sets
 * GetVersionEx's answer, kernel32's version resource and RtlGetVersion. The cases check which
 * releases are corrected from the resource, which malformed resources are ignored, and when
 * RtlGetVersion's build wins.
 */
#include "support/windows_version.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimVersion;
using Bytes = std::vector<std::uint8_t>;

struct Triple {
  std::uint32_t major, minor, build;
};

struct VersionCase {
  const char* name;
  Triple reported;                  // GetVersionExW
  std::optional<Bytes> kernel32;    // kernel32's version resource; nullopt: not found
  std::optional<std::int32_t> rtl;  // RtlGetVersion's status; nullopt: missing
  std::uint32_t rtlBuild;
  Triple expected;
};

// Builds a well-formed resource through the simulator with the given file version.
Bytes Resource(std::uint16_t major, std::uint16_t minor, std::uint16_t build) {
  return SimVersion::BuildVersionResource(major, minor, build, 1);
}

Bytes WithKey(Bytes bytes, const char* key) {
  for (std::size_t i = 0; key[i] != '\0'; ++i) {
    // Overwrites the UTF-16 key starting at byte 6, one ASCII byte and a zero high byte per unit.
    bytes[6 + 2 * i] = static_cast<std::uint8_t>(key[i]);
    bytes[7 + 2 * i] = 0;
  }
  return bytes;
}

Bytes WithoutValue(Bytes bytes) {
  // Zeroes the value-length word at byte 2, which GetWindowsVersion treats as having no fixed
  // info.
  bytes[2] = 0;
  bytes[3] = 0;
  return bytes;
}

TEST(WindowsVersionTest, TrueReleaseFromKernel32AndRtlGetVersion) {
  const Bytes ten = Resource(10, 0, 19041);
  // On releases before 6.2, Resource(9, 9, 9) would show up in the result if it were read. The
  // 50-byte resource ends before byte 56, where the build word ends.
  const VersionCase cases[] = {
      {"xp keeps its own numbers, build from rtl", {5, 1, 2600}, Resource(9, 9, 9), 0, 2601, {5, 1, 2601}},
      {"windows 7 does not read the resource", {6, 1, 7600}, Resource(9, 9, 9), 0, 7601, {6, 1, 7601}},
      {"6.2 becomes 10.0 with rtl's build", {6, 2, 9200}, ten, 0, 19045, {10, 0, 19045}},
      {"6.3 is corrected too", {6, 3, 9600}, ten, 0, 19045, {10, 0, 19045}},
      {"a later major is corrected too", {7, 0, 1}, ten, 0, 19045, {10, 0, 19045}},
      {"without rtl the resource's build stays", {6, 2, 9200}, ten, std::nullopt, 0, {10, 0, 19041}},
      {"a failing rtl leaves the build", {6, 2, 9200}, ten, -1073741823, 5, {10, 0, 19041}},
      {"key compared without case", {6, 2, 9200}, WithKey(ten, "vs_version_info"), std::nullopt, 0, {10, 0, 19041}},
      {"another key keeps 6.2", {6, 2, 9200}, WithKey(ten, "VS_VERSION_INFX"), 0, 9201, {6, 2, 9201}},
      {"a zero value length keeps 6.2", {6, 2, 9200}, WithoutValue(ten), 0, 9201, {6, 2, 9201}},
      {"a short resource keeps 6.2", {6, 2, 9200}, Bytes(ten.begin(), ten.begin() + 50), 0, 9201, {6, 2, 9201}},
      {"no resource keeps 6.2", {6, 2, 9200}, std::nullopt, 0, 9201, {6, 2, 9201}},
  };
  for (const VersionCase& c : cases) {
    // A fresh simulated machine per case keeps one case's settings out of the next.
    ScopedMachineForTesting machine;
    SimVersion& version = machine->sim_version();
    version.SetVersionEx(c.reported.major, c.reported.minor, c.reported.build);
    version.SetKernel32VersionResource(c.kernel32);
    if (c.rtl) {
      version.SetRtlGetVersion(0, 0, c.rtlBuild);
      // The case's nonzero status is set as a failure, so its rtlBuild must not reach the record.
      if (*c.rtl != 0) version.FailRtlGetVersion(*c.rtl);
    } else {
      version.RemoveRtlGetVersion();
    }
    WindowsVersionRecord record;
    ASSERT_TRUE(GetWindowsVersion(&record)) << c.name;
    EXPECT_EQ(c.expected.major, record.major) << c.name;
    EXPECT_EQ(c.expected.minor, record.minor) << c.name;
    EXPECT_EQ(c.expected.build, record.build) << c.name;
    // The platform identifier comes through from GetVersionEx in every case.
    EXPECT_EQ(os::kVerPlatformWin32Nt, record.platformId) << c.name;
  }
}

TEST(WindowsVersionTest, FailedQueryLeavesAZeroRecord) {
  ScopedMachineForTesting machine;
  machine->sim_version().FailVersionEx(87);
  WindowsVersionRecord record;
  // The stale fields show that a failure resets the whole record, service-pack text included.
  record.major = 9;
  record.build = 9;
  record.servicePack = L"stale";
  EXPECT_FALSE(GetWindowsVersion(&record));
  EXPECT_EQ(0u, record.major);
  EXPECT_EQ(0u, record.minor);
  EXPECT_EQ(0u, record.build);
  EXPECT_EQ(0u, record.platformId);
  EXPECT_EQ(L"", record.servicePack);
}

TEST(WindowsVersionTest, DefaultSimulatedMachineIsWindows7ServicePack1) {
  ScopedMachineForTesting machine;
  WindowsVersionRecord record;
  ASSERT_TRUE(GetWindowsVersion(&record));
  EXPECT_EQ(6u, record.major);
  EXPECT_EQ(1u, record.minor);
  EXPECT_EQ(7601u, record.build);
  EXPECT_EQ(L"Service Pack 1", record.servicePack);
  // The default simulated machine reports a native architecture that does not count as 64-bit.
  EXPECT_FALSE(IsNative64BitSystem());
}

TEST(WindowsVersionTest, NativeArchitecture) {
  struct {
    std::optional<std::uint16_t> architecture;  // nullopt: GetNativeSystemInfo missing
    bool expected;
  } const cases[] = {{0, false}, {5, false}, {12, false}, {6, true}, {9, true}, {std::nullopt, false}};
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    if (c.architecture) {
      machine->sim_version().SetNativeProcessorArchitecture(*c.architecture);
    } else {
      // A value that counts as 64-bit is set and then the query is removed, so false must come
      // from the missing function, not from the value.
      machine->sim_version().SetNativeProcessorArchitecture(9);
      machine->sim_version().RemoveGetNativeSystemInfo();
    }
    // 0xFFFF labels the case without an architecture in failure output.
    EXPECT_EQ(c.expected, IsNative64BitSystem()) << c.architecture.value_or(0xFFFF);
  }
}

}  // namespace
}  // namespace QV
