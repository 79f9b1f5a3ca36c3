// Helpers the items share.
#pragma once

namespace QV {

class QVNetFixItemUtil {
 public:
  // Resets the IP stack and the Winsock catalogue with the system's netsh.exe and switches the
  // selected adapter to automatic addressing. True when the tool was found and launched.
  static bool ResetNetStack();
};

}  // namespace QV
