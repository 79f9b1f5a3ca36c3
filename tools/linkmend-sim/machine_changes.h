// What the passes changed on the simulated machine: the scenario's machine as built is compared
// with the machine after the passes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/sim/sim_machine.h"
#include "scenario.h"

namespace linkmend_sim {

struct RegistryChange {
  std::string value;  // "HKLM\\SYSTEM\\...\\Name"
  std::optional<os::RegValue> before;  // nullopt: absent
  std::optional<os::RegValue> after;
};

struct LaunchedProgram {
  std::string verb;
  std::string file;
  std::optional<std::string> parameters;
  std::optional<std::string> directory;
  int showCommand = 0;
  std::optional<std::string> outcome;  // what the simulated machine did with it; nullopt: recorded only
};

// An adapter whose configuration the passes changed, each side as "DHCP 192.168.1.10/255.255.255.0,
// gateway 192.168.1.1, DNS 192.168.1.1".
struct AdapterChange {
  std::string connection;
  std::string before;
  std::string after;
};

struct ServiceSnapshot {
  std::string name;
  std::optional<std::uint32_t> startType;  // nullopt: the service does not exist
  std::uint32_t state = 0;
};

struct MachineChanges {
  std::vector<RegistryChange> registry;  // every value written or deleted, in order of first write
  std::vector<LaunchedProgram> programs;
  std::vector<std::string> leaseCalls;  // "release <interface>", "renew <interface>"
  std::vector<std::string> leaseOutcomes;  // what each lease call did, in the same order
  std::vector<AdapterChange> adapters;
  std::vector<std::string> restartPending;  // what netsh reset, complete when Windows restarts
  std::size_t dnsCacheFlushes = 0;
  std::string hostsPath;
  std::string hostsEncodingBefore;
  std::string hostsEncodingAfter;  // "absent" when the file is gone
  std::vector<std::string> hostsDiff;  // LineDiff of the lines, two lines of context
  ServiceSnapshot serviceBefore;
  ServiceSnapshot serviceAfter;
  std::uint32_t proxyFlagsBefore = 0;
  std::uint32_t proxyFlagsAfter = 0;
};

// before is the scenario's machine as built, after the same machine once the passes ran.
MachineChanges CollectChanges(const Scenario& scenario, os::sim::SimMachine& before, os::sim::SimMachine& after);

// "- a" / "+ b" lines that turn before into after (a longest common subsequence is kept), with up
// to context unchanged lines ("  c") around each change and "  ..." for the unchanged lines left
// out between changes. Empty when nothing changed.
std::vector<std::string> LineDiff(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                  std::size_t context);
// The lines of a hosts file's bytes and the name of its encoding, told by its byte-order mark
// (without one: the ANSI code page).
std::vector<std::string> DecodeHostsFile(const std::string& bytes, std::string* encoding);


}  // namespace linkmend_sim
