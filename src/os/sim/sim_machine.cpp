/*
 * Builds the simulated machine and connects the shell's launches to netsh and the network's lease
 * calls to the DHCP client; ScopedMachineForTesting installs one machine for a test and tears it
 * down in a fixed order.
 */
#include "os/sim/sim_machine.h"

namespace os {
namespace sim {

SimMachine::SimMachine(ClockMode mode, std::uint32_t startTick, FileStoreKind fileStore)
    : kernel_(mode, startTick),
      services_(kernel_, registry_),
      network_(kernel_),
      web_(kernel_),
      internet_(kernel_, registry_, system_),
      shell_(kernel_, files_),
      files_(kernel_, fileStore),
      text_(kernel_, system_),
      system_(kernel_),
      version_(kernel_),
      dhcpClient_(network_, services_, registry_),
      netsh_(network_, registry_, dhcpClient_) {
  // A launch of anything but netsh gets no outcome; netsh runs with the launch's parameters, or an
  // empty line when there are none.
  shell_.SetProgramRunner([this](const SimShell::Launch& launch) -> std::optional<std::wstring> {
    if (!SimNetsh::IsNetsh(launch.file)) return std::nullopt;
    return netsh_.Run(launch.parameters.value_or(std::wstring()));
  });
  network_.SetLeaseHandler([this](bool renew, const InterfaceEntry& entry, std::wstring* outcome) {
    return renew ? dhcpClient_.Renew(entry, outcome) : dhcpClient_.Release(entry, outcome);
  });
}

SimMachine::~SimMachine() = default;

ScopedMachineForTesting::ScopedMachineForTesting(ClockMode mode, std::uint32_t startTick, FileStoreKind fileStore)
    : machine_(mode, startTick, fileStore) {
  testing::RunStateResets();
  testing::SetCurrentMachine(&machine_);
  machine_.kernel().RegisterCurrentThread();
}

ScopedMachineForTesting::~ScopedMachineForTesting() {
  // Unregistering first lets the virtual clock advance while this thread blocks in real time, so
  // threads still in simulated sleeps can end.
  machine_.kernel().UnregisterCurrentThread();
  machine_.kernel().WaitForAllThreads();
  testing::RunStateResets();
  testing::SetCurrentMachine(nullptr);
}

}  // namespace sim
}  // namespace os
