// Launching programs and special folders.
#pragma once

namespace os {

class Shell {
 public:
  virtual ~Shell() = default;
};

}  // namespace os
