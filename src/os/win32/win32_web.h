#pragma once

#include "os/web.h"

namespace os {
namespace win32 {

class Win32Web final : public Web {
 public:
};

}  // namespace win32
}  // namespace os
