#pragma once

#include "os/shell.h"

namespace os {
namespace win32 {

class Win32Shell final : public Shell {
 public:
};

}  // namespace win32
}  // namespace os
