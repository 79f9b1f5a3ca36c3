// Builds the simulated machine a scenario describes.
#pragma once

#include <string>
#include <vector>

#include "os/sim/sim_machine.h"
#include "scenario.h"

namespace linkmend_sim {

// Where the builder puts things on the simulated machine, for those who inspect it afterwards.
constexpr const wchar_t* kHostsPath = L"C:\\Windows\\System32\\drivers\\etc\\hosts";
constexpr const wchar_t* kDhcpServiceName = L"Dhcp";

// The bytes of the suspicious DNS server list installed beside the module (empty: none).
void BuildMachine(const Scenario& scenario, const std::string& dnsListBytes, os::sim::SimMachine* machine);

// The hosts file's bytes for its lines in its encoding, each line ended with CR LF.
std::string EncodeHostsFile(const HostsFile& hosts);

// The dependency list of the "Dhcp" service on a healthy machine of this release.
std::vector<std::string> StockDhcpDependencies(WindowsRelease release);

}  // namespace linkmend_sim
