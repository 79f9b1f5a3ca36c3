#pragma once

#include "os/network.h"

namespace os {
namespace win32 {

class Win32Network final : public Network {
 public:
};

}  // namespace win32
}  // namespace os
