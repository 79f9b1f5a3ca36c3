// Helpers the items share.
#pragma once

namespace QV {

class QVNetFixItemUtil {
 public:
  // One log statement at level 4 carrying text unchanged (its own CR LF ends up inside the
  // record). Null does nothing.
  static void MyOutput(const wchar_t* text);

  // Resets the IP stack and the Winsock catalogue with the system's netsh.exe and switches the
  // selected adapter to automatic addressing. True when the tool was found and launched.
  static bool ResetNetStack();
};

}  // namespace QV
