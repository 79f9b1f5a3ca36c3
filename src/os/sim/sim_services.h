// The simulated machine's the service control manager.
#pragma once

#include "os/services.h"

namespace os {
namespace sim {

class SimServices final : public Services {
 public:
};

}  // namespace sim
}  // namespace os
