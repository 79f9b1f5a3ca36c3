// The version part reports a consistent Windows release, system directory and kernel32 version
// resource on both backends (the simulated machine defaults to what a fresh Wine prefix reports:
// 32-bit Windows 7 SP1).
#include <string>
#include <vector>

#include "contract/contract_machine.h"
#include "os/version.h"
#include "support/windows_version.h"

namespace contract {
namespace {

using VersionContractTest = ContractTest;

TEST_F(VersionContractTest, ReleaseAndDetector) {
  os::OsVersionInfo reported;
  // GetVersionEx and RtlGetVersion must report the same build. The status starts at -1, so reading
  // 0 shows it was written.
  ASSERT_TRUE(machine().version().GetVersionEx(&reported));
  EXPECT_EQ(os::kVerPlatformWin32Nt, reported.platformId);
  EXPECT_EQ(6u, reported.major);
  EXPECT_EQ(1u, reported.minor);
  os::OsVersionInfo rtl;
  std::int32_t status = -1;
  ASSERT_TRUE(machine().version().RtlGetVersion(&rtl, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(reported.build, rtl.build);
  QV::WindowsVersionRecord record;
  // The QV detector must reach the same release, build 7601, and must not report a 64-bit system.
  ASSERT_TRUE(QV::GetWindowsVersion(&record));
  EXPECT_EQ(6u, record.major);
  EXPECT_EQ(1u, record.minor);
  EXPECT_EQ(7601u, record.build);
  EXPECT_FALSE(QV::IsNative64BitSystem());
}

TEST_F(VersionContractTest, Kernel32VersionResourceIsAVersionInfoBlock) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(machine().version().GetKernel32VersionResource(&bytes));
  ASSERT_GE(bytes.size(), 56u);
  std::wstring key;
  // After three 16-bit fields (length, value length, type), the key starts at byte 6. It is read
  // as UTF-16 low bytes up to a zero character.
  for (std::size_t i = 6; i + 1 < bytes.size() && (bytes[i] | bytes[i + 1]) != 0; i += 2) key.push_back(bytes[i]);
  EXPECT_EQ(L"VS_VERSION_INFO", key);
  EXPECT_EQ(52, bytes[2] | (bytes[3] << 8));  // sizeof(VS_FIXEDFILEINFO)
  // A little-endian read at offset 40: 6 header bytes, plus "VS_VERSION_INFO" with its terminator
  // (16 × 2 = 32), give 38, padded to 40. The fixed info block begins there, signature first.
  const std::uint32_t signature = bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) |
                                  (static_cast<std::uint32_t>(bytes[43]) << 24);
  EXPECT_EQ(0xFEEF04BDu, signature);
}

TEST_F(VersionContractTest, SystemDirectoryAndWow64) {
  std::wstring directory = L"kept";
  const std::uint32_t length = machine().version().GetSystemDirectory(&directory);
  EXPECT_EQ(directory.size(), length);
  EXPECT_EQ(L"C:\\windows\\system32", directory);
  bool wow64 = true;
  EXPECT_TRUE(machine().version().IsWow64Process(&wow64));
  EXPECT_FALSE(wow64);
  os::FileVersion version;
  version.fileVersionMS = 7;
  EXPECT_FALSE(machine().version().GetFileVersion(L"C:\\windows\\system32\\no-such-file.dll", &version));
  // The failed lookup leaves the output untouched, as the preset 7 shows.
  EXPECT_EQ(7u, version.fileVersionMS);
}

}  // namespace
}  // namespace contract
