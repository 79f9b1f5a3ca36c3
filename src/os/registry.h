// Registry keys and values of HKLM and HKCU.
#pragma once

namespace os {

class Registry {
 public:
  virtual ~Registry() = default;
};

}  // namespace os
