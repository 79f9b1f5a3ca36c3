// The simulated machine: plain data with setters, one per test. Each part of the seam is
// simulated by its own class; SimMachine gathers them.
#pragma once

#include <cstdint>

#include "os/machine.h"
#include "os/sim/sim_kernel.h"
#include "os/sim/sim_registry.h"
#include "os/sim/sim_services.h"
#include "os/sim/sim_network.h"
#include "os/sim/sim_dhcp_client.h"
#include "os/sim/sim_netsh.h"
#include "os/sim/sim_web.h"
#include "os/sim/sim_internet_options.h"
#include "os/sim/sim_shell.h"
#include "os/sim/sim_files.h"
#include "os/sim/sim_text.h"
#include "os/sim/sim_system.h"
#include "os/sim/sim_version.h"

namespace os {
namespace sim {

class SimMachine final : public Machine {
 public:
  explicit SimMachine(ClockMode mode = ClockMode::kVirtual, std::uint32_t startTick = 1000000);
  ~SimMachine() override;

  Sync& sync() override { return kernel_; }
  Clock& clock() override { return kernel_; }
  Registry& registry() override { return registry_; }
  Services& services() override { return services_; }
  Network& network() override { return network_; }
  Web& web() override { return web_; }
  InternetOptions& internet() override { return internet_; }
  Shell& shell() override { return shell_; }
  Files& files() override { return files_; }
  Text& text() override { return text_; }
  ProcessServices& processServices() override { return system_; }
  Version& version() override { return version_; }

  SimKernel& kernel() { return kernel_; }
  SimRegistry& sim_registry() { return registry_; }
  SimServices& sim_services() { return services_; }
  SimNetwork& sim_network() { return network_; }
  SimWeb& sim_web() { return web_; }
  SimInternetOptions& sim_internet() { return internet_; }
  SimShell& sim_shell() { return shell_; }
  SimFiles& sim_files() { return files_; }
  SimText& sim_text() { return text_; }
  SimSystem& sim_system() { return system_; }
  SimVersion& sim_version() { return version_; }
  SimDhcpClient& sim_dhcp_client() { return dhcpClient_; }
  SimNetsh& sim_netsh() { return netsh_; }

 private:
  SimKernel kernel_;
  SimRegistry registry_;
  SimServices services_;
  SimNetwork network_;
  SimWeb web_;
  SimInternetOptions internet_;
  SimShell shell_;
  SimFiles files_;
  SimText text_;
  SimSystem system_;
  SimVersion version_;
  // Carry out what the repairs launch and the lease calls they make (wired up by the constructor).
  SimDhcpClient dhcpClient_;
  SimNetsh netsh_;
};

// Installs a fresh simulated machine as the current one for the guard's lifetime, counts the
// creating thread as running for the virtual clock, and resets the module's process-wide state
// on entry and on exit.
class ScopedMachineForTesting {
 public:
  explicit ScopedMachineForTesting(ClockMode mode = ClockMode::kVirtual, std::uint32_t startTick = 1000000);
  ~ScopedMachineForTesting();
  ScopedMachineForTesting(const ScopedMachineForTesting&) = delete;
  ScopedMachineForTesting& operator=(const ScopedMachineForTesting&) = delete;

  SimMachine& machine() { return machine_; }
  SimMachine* operator->() { return &machine_; }

 private:
  SimMachine machine_;
};

}  // namespace sim
}  // namespace os
