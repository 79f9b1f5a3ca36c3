// The simulated machine's winHTTP.
#pragma once

#include "os/web.h"

namespace os {
namespace sim {

class SimWeb final : public Web {
 public:
};

}  // namespace sim
}  // namespace os
