// Files and directories.
#pragma once

namespace os {

class Files {
 public:
  virtual ~Files() = default;
};

}  // namespace os
