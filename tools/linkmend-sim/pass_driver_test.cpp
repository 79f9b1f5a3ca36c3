/*
 * Runs whole commands through RunCommand on freshly built simulated machines with a virtual clock
 * and checks the resulting report. Each test reads a scenario, installs a machine built from it as
 * the current one, and inspects the passes of the filled run. The tests cover which passes each
 * command runs, how many records each sends, whether the check after a repair sees the repaired
 * state, and whether simulated timings repeat exactly from one run to the next.
 */
#include "pass_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command.h"
#include "linkmend/linkmend.h"
#include "machine_builder.h"
#include "os/sim/sim_machine.h"
#include "scenario.h"

namespace linkmend_sim {
namespace {

using QV::driver::Command;
using QV::driver::CommandRequest;

// A scenario whose only departure from the healthy machine is one extra hosts line; the fix and
// repair cases below use it to get a repair pass.
const char kHostsFault[] = R"({"hosts": {"lines": ["1.2.3.4 x.example.com"]}})";

// mode only matters for Command::kMode; the other commands leave it at 0.
CommandRequest Request(Command command, int32_t mode = 0) {
  CommandRequest request;
  request.command = command;
  request.mode = mode;
  return request;
}

// Each call reads the scenario, builds a fresh machine, and makes it current with a virtual clock
// for the duration of RunCommand, so no state carries over between cases. A scenario that fails to
// read is reported through EXPECT_TRUE, and the run still goes ahead.
QV::report::Run RunOn(const std::string& json, const CommandRequest& request) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ReadScenario(json, &scenario, &error)) << error;
  os::sim::ScopedMachineForTesting current(os::sim::ClockMode::kVirtual);
  BuildMachine(scenario, "", &current.machine());
  QV::report::Run run;
  RunCommand(request, &run);
  return run;
}

// Every command through the shared driver on the simulated machine: the passes it runs, each
// waited for to its final record, and the last record of each.
TEST(PassDriverTest, EveryCommandRunsItsPassesToTheirEnd) {
  // modes and recordCounts line up with run.passes: entry i is the mode and the record count
  // expected of pass i. The fix row, for example, expects a check, a repair and a second check
  // with 14, 2 and 14 records.
  const struct {
    const char* json;
    CommandRequest request;
    const char* title;
    std::vector<int32_t> modes;
    std::vector<size_t> recordCounts;
  } cases[] = {
      {"{}", Request(Command::kCheck), "check", {QV::kModeCheck}, {14}},
      {kHostsFault, Request(Command::kCheck), "check", {QV::kModeCheck}, {14}},
      {"{}", Request(Command::kFix), "fix", {QV::kModeCheck}, {14}},
      {kHostsFault, Request(Command::kFix), "fix", {QV::kModeCheck, QV::kModeRepair, QV::kModeCheck}, {14, 2, 14}},
      {kHostsFault, Request(Command::kRepair), "repair", {QV::kModeCheck, QV::kModeRepair}, {14, 2}},
      {"{}", Request(Command::kRepair), "repair", {QV::kModeCheck}, {14}},
      {"{}", Request(Command::kRepairAll), "repair-all", {QV::kModeRepairAll}, {1}},
      {"{}", Request(Command::kStrong), "strong", {QV::kModeStrongRepair}, {1}},
      {kHostsFault, Request(Command::kMode, 0), "--mode 0", {QV::kModeCheck}, {14}},
      // A fresh module object has nothing queued for a repair pass, and the pass sends nothing.
      {kHostsFault, Request(Command::kMode, 2), "--mode 2", {QV::kModeRepair}, {0}},
      {"{}", Request(Command::kMode, 4), "--mode 4", {QV::kModeRepairAll}, {1}},
      {"{}", Request(Command::kMode, 5), "--mode 5", {QV::kModeStrongRepair}, {1}},
      {"{}", Request(Command::kMode, 9), "--mode 9", {9}, {0}},
  };
  // Every case builds its own machine through RunOn, so the order of the rows doesn't change the
  // results.
  for (const auto& c : cases) {
    const QV::report::Run run = RunOn(c.json, c.request);
    EXPECT_EQ(run.command, c.title);
    std::vector<int32_t> modes;
    std::vector<size_t> counts;
    for (const QV::report::PassRun& pass : run.passes) {
      modes.push_back(pass.mode);
      counts.push_back(pass.records.size());
      EXPECT_TRUE(pass.complete) << c.title << " " << c.json;
      // A pass with no records has no last record to check, as with the "--mode 2" and "--mode 9"
      // rows.
      if (pass.records.empty()) continue;
      // A pass must end on a record flagged as the last. A repair-all or strong pass is also
      // accepted by the kind of its final record, since those passes send a single record.
      const QV::ResultInfo& last = pass.records.back().result;
      EXPECT_TRUE(pass.records.back().progress.last || last.kind == QV::kKindRepairAll ||
                  last.kind == QV::kKindStrongRepair)
          << c.title;
    }
    EXPECT_EQ(modes, c.modes) << c.title << " " << c.json;
    EXPECT_EQ(counts, c.recordCounts) << c.title << " " << c.json;
  }
}

// The fix command on the hosts fault runs check, repair and check. The item 4 code must go from 1
// in the first check to 0 in the check after the repair.
TEST(PassDriverTest, TheCheckAfterARepairSeesWhatTheRepairChanged) {
  const QV::report::Run run = RunOn(kHostsFault, Request(Command::kFix));
  ASSERT_EQ(run.passes.size(), 3u);
  auto hostsWord = [](const QV::report::PassRun& pass) {
    for (const QV::report::RecordCopy& record : pass.records) {
      // The check-started record of item 4 is skipped, so the code comes from a later record of
      // that item.
      if (record.result.kind == QV::kKindCheck && record.result.itemId == 4 && record.result.state != QV::kStateCheckStarted)
        return record.result.code;
    }
    // -1 means item 4 sent no such record, and it fails both expectations below.
    return -1;
  };
  EXPECT_EQ(hostsWord(run.passes[0]), 1);
  EXPECT_EQ(hostsWord(run.passes[2]), 0);
}

// Each pass takes at least a second per item it visits on the virtual clock, the same on every run.
TEST(PassDriverTest, TheSameMachineGivesTheSameRunAtTheSameSimulatedTimes) {
  // A link-local address with no gateway, and web portals whose names don't resolve: the fix
  // repairs items here, so the run has three passes.
  const char* json = R"({"adapters": [{"address": "169.254.1.2", "mask": "255.255.0.0", "gateway": null}],
                         "web": {"portals": "unresolved"}})";
  auto elapsed = [&] {
    std::vector<uint32_t> times;
    for (const QV::report::PassRun& pass : RunOn(json, Request(Command::kFix)).passes) times.push_back(pass.elapsedMs);
    return times;
  };
  // Both runs build the machine from the same scenario on a fresh virtual clock. The elapsed times
  // must therefore match to the millisecond, not just roughly.
  const std::vector<uint32_t> first = elapsed();
  ASSERT_EQ(first.size(), 3u);
  // With at least one second per visited item, the first check must take at least seven seconds of
  // simulated time.
  EXPECT_GE(first[0], 7000u);
  EXPECT_GE(first[1], 3000u);  // three faults (items 1, 3 and 6) repaired
  EXPECT_EQ(first, elapsed());
}

}  // namespace
}  // namespace linkmend_sim
