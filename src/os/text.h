// Code pages and code-page detection.
#pragma once

namespace os {

class Text {
 public:
  virtual ~Text() = default;
};

}  // namespace os
