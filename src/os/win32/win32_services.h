#pragma once

#include "os/services.h"

namespace os {
namespace win32 {

class Win32Services final : public Services {
 public:
};

}  // namespace win32
}  // namespace os
