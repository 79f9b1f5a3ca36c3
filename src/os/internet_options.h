// WinINet's per-connection options.
#pragma once

namespace os {

class InternetOptions {
 public:
  virtual ~InternetOptions() = default;
};

}  // namespace os
