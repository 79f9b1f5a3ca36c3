// Version, process, environment and libraries.
#pragma once

namespace os {

class System {
 public:
  virtual ~System() = default;
};

}  // namespace os
