#pragma once

#include "os/registry.h"

namespace os {
namespace win32 {

class Win32Registry final : public Registry {
 public:
};

}  // namespace win32
}  // namespace os
