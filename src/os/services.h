// The service control manager.
#pragma once

namespace os {

class Services {
 public:
  virtual ~Services() = default;
};

}  // namespace os
