// The simulated machine's files and directories.
#pragma once

#include "os/files.h"

namespace os {
namespace sim {

class SimFiles final : public Files {
 public:
};

}  // namespace sim
}  // namespace os
