// The simulated machine's registry keys and values of HKLM and HKCU.
#pragma once

#include "os/registry.h"

namespace os {
namespace sim {

class SimRegistry final : public Registry {
 public:
};

}  // namespace sim
}  // namespace os
