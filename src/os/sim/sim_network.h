// The simulated machine's iP Helper, Winsock names, NDIS queries through the adapter's device.
#pragma once

#include "os/network.h"

namespace os {
namespace sim {

class SimNetwork final : public Network {
 public:
};

}  // namespace sim
}  // namespace os
