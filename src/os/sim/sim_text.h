// The simulated machine's code pages and code-page detection.
#pragma once

#include "os/text.h"

namespace os {
namespace sim {

class SimText final : public Text {
 public:
};

}  // namespace sim
}  // namespace os
