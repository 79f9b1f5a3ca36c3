// Windows version predicates over the version detector.
#include "items/system/windows_predicates.h"

#include <string>

#include "items/step_output.h"
#include "support/windows_version.h"

namespace QV {
namespace {

// The detected version; all zero when the query failed.
WindowsVersionRecord CurrentVersion() {
  WindowsVersionRecord version;
  GetWindowsVersion(&version);
  return version;
}

}  // namespace

// The line is logged before the comparison, so a failed query logs dwMajorVersion =
// 0,dwMinorVersion = 0 and returns false.
bool QVNetFixItemUtil::IsWindowsXP() {
  const WindowsVersionRecord version = CurrentVersion();
  const std::wstring line = L"dwMajorVersion = " + std::to_wstring(static_cast<int>(version.major)) +
                            L",dwMinorVersion = " + std::to_wstring(static_cast<int>(version.minor));
  MyOutput(line.c_str());
  return version.major == 5 && version.minor == 1;
}

bool QVNetFixItemUtil::IsWindowsXPorLater() {
  const WindowsVersionRecord version = CurrentVersion();
  // Any minor version other than 0 on major 5 counts, so 5.1 and 5.2 are true, while 5.0 and a
  // failed query's 0.0 are false.
  return version.major > 5 || (version.major == 5 && version.minor != 0);
}

bool QVNetFixItemUtil::IsVistaOrLater() {
  const WindowsVersionRecord version = CurrentVersion();
  // Also needs the NT platform id: 6.1 on another platform is false.
  return version.platformId == os::kVerPlatformWin32Nt && version.major >= 6;
}

}  // namespace QV
