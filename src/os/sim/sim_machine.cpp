#include "os/sim/sim_machine.h"

namespace os {
namespace sim {

SimMachine::SimMachine(ClockMode mode, std::uint32_t startTick)
    : kernel_(mode, startTick),
      services_(kernel_, registry_),
      network_(kernel_),
      web_(kernel_),
      internet_(kernel_, registry_, system_),
      shell_(kernel_, files_),
      files_(kernel_),
      text_(kernel_, system_),
      system_(kernel_),
      version_(kernel_) {}

SimMachine::~SimMachine() = default;

ScopedMachineForTesting::ScopedMachineForTesting(ClockMode mode, std::uint32_t startTick)
    : machine_(mode, startTick) {
  testing::RunStateResets();
  testing::SetCurrentMachine(&machine_);
  machine_.kernel().RegisterCurrentThread();
}

ScopedMachineForTesting::~ScopedMachineForTesting() {
  machine_.kernel().UnregisterCurrentThread();
  machine_.kernel().WaitForAllThreads();
  testing::RunStateResets();
  testing::SetCurrentMachine(nullptr);
}

}  // namespace sim
}  // namespace os
