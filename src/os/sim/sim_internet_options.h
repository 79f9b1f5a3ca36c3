// The simulated machine's winINet's per-connection options.
#pragma once

#include "os/internet_options.h"

namespace os {
namespace sim {

class SimInternetOptions final : public InternetOptions {
 public:
};

}  // namespace sim
}  // namespace os
