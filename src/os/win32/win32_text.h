#pragma once

#include "os/text.h"

namespace os {
namespace win32 {

class Win32Text final : public Text {
 public:
};

}  // namespace win32
}  // namespace os
