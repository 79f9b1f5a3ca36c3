// Windows release, processor architecture, system directory and file version resources.
#pragma once

namespace os {

class Version {
 public:
  virtual ~Version() = default;
};

}  // namespace os
