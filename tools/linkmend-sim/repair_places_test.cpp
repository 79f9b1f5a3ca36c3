// Every place a repair writes is one an item folder declares: each item's repair with each fault
// bit, the passes of repair-all, fix and strong, on machines where every repair finds work, and
// nothing written (a registry value, a service's configuration, a file) may lie outside the
// declared places.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/item_table.h"
#include "change_report.h"
#include "journal/journal_store.h"
#include "journal/pass_journal.h"
#include "journal/places.h"
#include "journal/undo.h"
#include "machine_changes.h"
#include "machine_builder.h"
#include "os/sim/sim_machine.h"
#include "pass_driver.h"
#include "scenario.h"
#include "utf.h"

namespace linkmend_sim {
namespace {

// A machine with something for every repair to do.
std::string BrokenMachine(const std::string& release) {
  // The release is spliced into the JSON text, so the parameter must be a release name that
  // ReadScenario accepts ("xp", "7", "10" here).
  return R"({
    "windows": { "release": ")" + release + R"(" },
    "adapters": [ { "address": "169.254.83.20", "mask": "255.255.0.0", "gateway": null, "dhcp": false,
                    "dns_servers": ["198.51.100.53"], "interface_values": { "EnableDHCP": 0 } } ],
    "dhcp_service": { "start": "disabled", "state": "stopped", "depend_on": ["Tcpip"] },
    "hosts": { "encoding": "ansi", "lines": ["127.0.0.1 localhost", "10.1.2.3 intranet.corp"] },
    "proxy": { "flags": 3, "server": "198.51.100.80:3128", "bypass": "<local>" },
    "web": { "portals": "refuse" }
  })";
}

// Attributes are compared as well as bytes, so a repair that only changes a file's attributes
// still counts as a change to that file.
struct FileState {
  std::string bytes;
  std::uint32_t attributes = 0;
  bool operator==(const FileState& other) const { return bytes == other.bytes && attributes == other.attributes; }
};

// The two counts mark how many registry writes and service calls the machine had already logged
// when the baseline was taken; the later checks look only at entries past them. files is a full
// snapshot to compare against afterwards.
struct Baseline {
  std::size_t registryWrites = 0;
  std::size_t serviceCalls = 0;
  std::map<std::wstring, FileState> files;
};

// ListTree returns directories with a trailing backslash. They are skipped, so only files are
// compared, and a created or removed directory by itself is not seen.
std::map<std::wstring, FileState> Files(os::sim::SimMachine& machine) {
  std::map<std::wstring, FileState> files;
  for (const std::wstring& path : machine.sim_files().ListTree(L"C:\\")) {
    if (!path.empty() && path.back() == L'\\') continue;
    files[path] = FileState{machine.sim_files().FileBytes(path), machine.sim_files().GetFileAttributes(path)};
  }
  return files;
}

Baseline Take(os::sim::SimMachine& machine) {
  return Baseline{machine.sim_registry().writes().size(), machine.sim_services().calls().size(), Files(machine)};
}

// "HKLM\key\value" as the simulated registry records a write.
QV::journal::Place RegistryPlace(const std::wstring& written) {
  QV::journal::Place place;
  const std::size_t root = written.find(L'\\');
  const std::size_t value = written.rfind(L'\\');
  place.root = QV::journal::RootFromName(written.substr(0, root));
  place.key = written.substr(root + 1, value - root - 1);
  place.value = written.substr(value + 1);
  return place;
}

// Three kinds of change are checked against the declared places: registry writes logged after the
// baseline, ChangeServiceConfig calls logged after it, and every file that differs from the
// baseline snapshot. Each undeclared one fails with what and the offending place.
void ExpectOnlyDeclaredWrites(os::sim::SimMachine& machine, const Baseline& baseline, const std::string& what) {
  const std::vector<std::wstring> writes = machine.sim_registry().writes();
  for (std::size_t i = baseline.registryWrites; i < writes.size(); ++i) {
    EXPECT_TRUE(QV::journal::IsDeclared(RegistryPlace(writes[i]))) << what << ": registry " << Narrow(writes[i]);
  }
  const std::vector<std::wstring> calls = machine.sim_services().calls();
  const std::wstring change = L"ChangeServiceConfig ";
  for (std::size_t i = baseline.serviceCalls; i < calls.size(); ++i) {
    // Service calls other than configuration changes, such as starting a service, are not places a
    // repair writes, so they are skipped.
    if (calls[i].compare(0, change.size(), change) != 0) continue;
    QV::journal::Place place;
    place.kind = QV::PlaceKind::kService;
    // The service name is the text after the prefix, up to the next space, or the rest of the call
    // when there is no space.
    place.service = calls[i].substr(change.size(), calls[i].find(L' ', change.size()) - change.size());
    EXPECT_TRUE(QV::journal::IsDeclared(place)) << what << ": " << Narrow(calls[i]);
  }
  std::map<std::wstring, FileState> files = Files(machine);
  // emplace never replaces an entry that is already there. So a file present in the baseline but
  // now gone gets a "(removed)" state, which differs from any real state, and the deletion is
  // checked like any other change.
  for (const auto& before : baseline.files) files.emplace(before.first, FileState{"(removed)", 0});
  for (const auto& now : files) {
    const auto before = baseline.files.find(now.first);
    // Unchanged files are skipped. A file that is new since the baseline has no entry there and is
    // always checked.
    if (before != baseline.files.end() && before->second == now.second) continue;
    QV::journal::Place place;
    place.kind = QV::PlaceKind::kFile;
    place.path = now.first;
    EXPECT_TRUE(QV::journal::IsDeclared(place)) << what << ": file " << Narrow(now.first);
  }
}

// The parameter is the Windows release written into the scenario, so each test runs once per
// instantiated release.
class RepairPlacesTest : public ::testing::TestWithParam<const char*> {
 protected:
  Scenario Machine() {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ReadScenario(BrokenMachine(GetParam()), &scenario, &error)) << error;
    return scenario;
  }
};

// Every item id is tried with each of the 32 single-bit faults on a fresh machine. A write left
// over from one combination therefore can't be blamed on the next one.
TEST_P(RepairPlacesTest, EachItemWithEachFaultBitWritesOnlyDeclaredPlaces) {
  const Scenario scenario = Machine();
  int writingRepairs = 0;
  for (std::int32_t id = 0; id < QV::kNetFixItemCount; ++id) {
    for (int bit = 0; bit < 32; ++bit) {
      const std::uint32_t fault = 1u << bit;
      os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kVirtual);
      BuildMachine(scenario, std::string(), &machine.machine());
      const Baseline baseline = Take(machine.machine());
      QV::ItemSlots slots;
      // Every slot starts out holding the fault word as its result before RepairItem runs.
      QV::ResetSlots(slots);
      for (QV::ItemSlot& slot : slots) slot.result = fault;
      std::uint32_t result = 0;
      QV::RepairItem(slots, id, fault, &result);
      // Only registry and file changes count toward writingRepairs. A repair that only
      // reconfigures a service is still checked below, but it isn't counted.
      if (machine->sim_registry().writes().size() > baseline.registryWrites ||
          Files(machine.machine()) != baseline.files) {
        ++writingRepairs;
      }
      // The longest label, "item " plus an int plus " fault 0x" plus eight hex digits, stays under
      // 48 characters, so snprintf never truncates it.
      char what[48];
      std::snprintf(what, sizeof(what), "item %d fault 0x%X", static_cast<int>(id), static_cast<unsigned>(fault));
      ExpectOnlyDeclaredWrites(machine.machine(), baseline, what);
    }
  }
  // The DHCP, DNS, hosts and proxy repairs wrote for some bits.
  EXPECT_GE(writingRepairs, 4);
}

// Each command runs on its own fresh machine, so the writes of one command are never mixed with
// those of another.
TEST_P(RepairPlacesTest, EveryRepairingPassWritesOnlyDeclaredPlaces) {
  const Scenario scenario = Machine();
  for (const char* command : {"repair-all", "fix", "strong"}) {
    os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kVirtual);
    BuildMachine(scenario, std::string(), &machine.machine());
    const Baseline baseline = Take(machine.machine());
    QV::driver::CommandRequest request;
    // CommandFromWord turns the command word into the enum, as a command line would. An unknown
    // word stops the test.
    ASSERT_TRUE(QV::driver::CommandFromWord(command, &request.command));
    QV::report::Run run;
    RunCommand(request, &run);
    // The passes did write: the test would pass on a machine that nothing could repair.
    EXPECT_TRUE(machine->sim_registry().writes().size() > baseline.registryWrites ||
                Files(machine.machine()) != baseline.files)
        << command;
    ExpectOnlyDeclaredWrites(machine.machine(), baseline, command);
  }
}

// After fix and undo the machine is the scenario's machine again, apart from what cannot be
// undone: every registry value, the hosts file, the proxy flags and the service's start type.
TEST_P(RepairPlacesTest, FixThenUndoLeavesTheScenariosMachine) {
  const Scenario scenario = Machine();
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kVirtual);
  BuildMachine(scenario, std::string(), &machine.machine());
  // The store lives in the simulated file system of the current machine, so it disappears with
  // that machine.
  QV::journal::JournalStore store(L"C:\\ProgramData\\Linkmend\\journal");
  QV::journal::PassJournal journal(store, "fix", nullptr);
  QV::driver::CommandRequest fix;
  fix.command = QV::driver::Command::kFix;
  QV::report::Run run;
  RunCommand(fix, &run, &journal);
  // Exactly one journaled run is expected for the one fix command.
  ASSERT_EQ(journal.runs().size(), 1u);
  // gtest only evaluates the streamed message when the assertion fails, so front() is called only
  // when there is an error to show.
  ASSERT_TRUE(journal.errors().empty()) << journal.errors().front();
  QV::journal::UndoPlan plan;
  std::string message;
  // Any outcome other than kReady ends the test before anything is undone, with PlanUndo's
  // message.
  ASSERT_EQ(QV::journal::PlanUndo(store, &plan, &message), QV::journal::PlanOutcome::kReady) << message;
  const QV::journal::UndoResult result = QV::journal::ApplyUndo(store, &plan);
  EXPECT_GE(result.restored.size(), 5u);  // DHCP, dependencies, service, hosts, proxy at least
  EXPECT_TRUE(result.conflicts.empty());
  EXPECT_TRUE(result.failed.empty());

  // asBuilt is not installed as the current machine. It only serves as the "before" state for
  // CollectChanges.
  os::sim::SimMachine asBuilt(os::sim::ClockMode::kVirtual);
  BuildMachine(scenario, std::string(), &asBuilt);
  // changes compares the scenario as built with the machine after fix and undo. Every difference
  // that remains must be in the service state.
  const MachineChanges changes = CollectChanges(scenario, asBuilt, machine.machine());
  for (const RegistryChange& change : changes.registry) {
    EXPECT_EQ(FormatRegValue(change.before), FormatRegValue(change.after)) << change.value;
  }
  EXPECT_TRUE(changes.hostsDiff.empty());
  EXPECT_EQ(changes.proxyFlagsBefore, changes.proxyFlagsAfter);
  EXPECT_EQ(changes.serviceBefore.startType, changes.serviceAfter.startType);
  // The service that the fix started stays started, and the journal says so.
  EXPECT_NE(changes.serviceAfter.state, changes.serviceBefore.state);
  // The started service is the one change the journal lists as lasting, so the plan must say so in
  // those exact words.
  const std::vector<std::string>& lasting = plan.entry.lasting;
  EXPECT_NE(std::find(lasting.begin(), lasting.end(), "the Dhcp service was started"), lasting.end());
}

// Each test runs on an XP, a Windows 7 and a Windows 10 machine.
INSTANTIATE_TEST_SUITE_P(Releases, RepairPlacesTest, ::testing::Values("xp", "7", "10"));

}  // namespace
}  // namespace linkmend_sim
