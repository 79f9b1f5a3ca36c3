// The simulated machine's Windows release, architecture and file version resources.
#pragma once

#include "os/version.h"

namespace os {
namespace sim {

class SimVersion final : public Version {
 public:
};

}  // namespace sim
}  // namespace os
