// The strong repair.
#pragma once

namespace QV {
namespace QVNetFixItemUtil {

// Resets the IP stack and the Winsock catalogue with the system's netsh.exe and switches the
// selected adapter to automatic addressing. True when the tool was found and launched.
bool ResetNetStack();

}  // namespace QVNetFixItemUtil
}  // namespace QV
