// The simulated machine's launching programs and special folders.
#pragma once

#include "os/shell.h"

namespace os {
namespace sim {

class SimShell final : public Shell {
 public:
};

}  // namespace sim
}  // namespace os
