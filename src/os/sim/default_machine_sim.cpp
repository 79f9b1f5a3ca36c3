// Off Windows the process's default machine is a simulated one running on real time.
#include "os/machine.h"
#include "os/sim/sim_machine.h"

namespace os {

Machine& DefaultMachine() {
  static sim::SimMachine* machine = new sim::SimMachine(sim::ClockMode::kReal);
  return *machine;
}

}  // namespace os
