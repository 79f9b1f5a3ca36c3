// WinHTTP.
#pragma once

namespace os {

class Web {
 public:
  virtual ~Web() = default;
};

}  // namespace os
