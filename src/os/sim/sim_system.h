// The simulated machine's version, process, environment and libraries.
#pragma once

#include "os/system.h"

namespace os {
namespace sim {

class SimSystem final : public System {
 public:
};

}  // namespace sim
}  // namespace os
