// Windows version predicates over the version detector.
#pragma once

namespace QV {
namespace QVNetFixItemUtil {

// Windows 5.1 exactly; logs the major and minor version.
bool IsWindowsXP();
bool IsWindowsXPorLater();
bool IsVistaOrLater();

}  // namespace QVNetFixItemUtil
}  // namespace QV
