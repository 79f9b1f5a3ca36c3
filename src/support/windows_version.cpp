/*
 * Determines the Windows release through the current machine's version part. It starts from
 * GetVersionEx's answer, corrects it from kernel32's version resource on 6.2 and later, and then
 * takes the build from RtlGetVersion. The resource is read as a VS_VERSIONINFO block whose fixed
 * file info starts at byte 40.
 */
#include "support/windows_version.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "os/machine.h"

namespace QV {
namespace {

// The key follows the block's three 16-bit header words.
constexpr std::size_t kKeyOffset = 6;
constexpr std::size_t kFixedInfoOffset = 40;
constexpr std::size_t kFixedInfoEnd = kFixedInfoOffset + 16;  // through dwFileVersionLS

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

bool KeyIsVersionInfo(const std::vector<std::uint8_t>& bytes) {
  static const char kKey[] = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < sizeof(kKey); ++i) {
    // sizeof(kKey) counts the terminator, so the key must end with a zero unit. All reads stay
    // below byte 38, within the size checked first.
    std::uint16_t unit = WordAt(bytes, kKeyOffset + 2 * i);
    if (unit >= 'a' && unit <= 'z') unit = static_cast<std::uint16_t>(unit - 'a' + 'A');
    if (unit != static_cast<std::uint16_t>(kKey[i])) return false;
  }
  return true;
}

// Replaces major, minor and build by kernel32's file version when its version resource is
// well formed; otherwise leaves the record as it is.
void CorrectFromKernel32(WindowsVersionRecord* record) {
  std::vector<std::uint8_t> bytes;
  if (!os::CurrentMachine().version().GetKernel32VersionResource(&bytes)) return;
  if (bytes.size() < kFixedInfoEnd) return;
  // Byte 2 holds the value length; zero means there is no fixed file info to read.
  if (!KeyIsVersionInfo(bytes) || WordAt(bytes, 2) == 0) return;
  // Words are little-endian: dwFileVersionMS holds minor in its low word (+8) and major in its
  // high word (+10), and build is the high word of dwFileVersionLS (+14).
  record->major = WordAt(bytes, kFixedInfoOffset + 10);
  record->minor = WordAt(bytes, kFixedInfoOffset + 8);
  record->build = WordAt(bytes, kFixedInfoOffset + 14);
}

}  // namespace

bool GetWindowsVersion(WindowsVersionRecord* record) {
  os::Version& version = os::CurrentMachine().version();
  *record = WindowsVersionRecord();
  WindowsVersionRecord reported;
  if (!version.GetVersionEx(&reported)) return false;
  *record = reported;
  if (record->major > 6 || (record->major == 6 && record->minor >= 2)) CorrectFromKernel32(record);
  WindowsVersionRecord rtl;
  // The status starts nonzero, so a status the call never sets cannot count as success.
  std::int32_t status = -1;
  if (version.RtlGetVersion(&rtl, &status) && status == 0) record->build = rtl.build;
  return true;
}

bool IsNative64BitSystem() {
  std::uint16_t architecture = 0;
  if (!os::CurrentMachine().version().GetNativeProcessorArchitecture(&architecture)) return false;
  return architecture == os::kProcessorArchitectureAmd64 || architecture == os::kProcessorArchitectureIa64;
}

}  // namespace QV
