#pragma once

#include "os/version.h"

namespace os {
namespace win32 {

class Win32Version final : public Version {
 public:
};

}  // namespace win32
}  // namespace os
