#pragma once

#include "os/system.h"

namespace os {
namespace win32 {

class Win32System final : public System {
 public:
};

}  // namespace win32
}  // namespace os
