/*
 * Tests the pass planner. PlannedModes replays a scripted list of pass outcomes through NextPass,
 * feeding each finished pass back, and collects the modes the plan asks for so they can be
 * compared with an expected sequence. The table test covers each command, how many check-repair
 * rounds fix and repair run, and when a closing check is left out. The other tests cover how modes
 * map to commands, which modes repair, how CheckFaults counts check records and which records end
 * a pass.
 */
#include "driver/pass_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "linkmend/linkmend.h"
#include "report/run_fixtures_test.h"

namespace QV {
namespace driver {
namespace {

using report::PassRun;
using report::testing::CheckPass;
using report::testing::RepairPass;
using report::testing::WholePass;

// Builds a request with mode 0 unless a mode is given; the tests pass a mode only together with
// Command::kMode.
CommandRequest Request(Command command, int32_t mode = 0) {
  CommandRequest request;
  request.command = command;
  request.mode = mode;
  return request;
}

// The modes NextPass gives, pass by pass, when each pass it plans comes back as the run supplies.
std::vector<int32_t> PlannedModes(const CommandRequest& request, const std::vector<PassRun>& outcomes) {
  std::vector<PassRun> done;
  std::vector<int32_t> modes;
  PassStep step;
  while (NextPass(request, done, &step)) {
    modes.push_back(step.mode);
    // Guards the outcomes index: a plan that keeps asking after the script runs out is reported
    // once and cut off, so a looping planner cannot read past the end.
    if (done.size() >= outcomes.size()) {
      ADD_FAILURE() << "the plan asks for more passes than the run supplies";
      break;
    }
    // Each scripted outcome must be of the mode the plan asked for, and a mismatch names the pass
    // number instead of only showing up later as a wrong sequence.
    EXPECT_EQ(outcomes[done.size()].mode, step.mode) << "pass " << done.size();
    // Only scripted outcomes are appended, so NextPass always sees the finished passes exactly as
    // scripted and in order.
    done.push_back(outcomes[done.size()]);
  }
  return modes;
}

TEST(PassPlan, EachCommandRunsItsPassesInOrderAndEndsARepairWithACheck) {
  // Passes with complete cleared show that an incomplete pass stops the plan: no repair follows an
  // incomplete check, and no closing check follows an incomplete repair.
  PassRun incompleteCheck = CheckPass({});
  incompleteCheck.complete = false;
  PassRun incompleteRepair = RepairPass({{1, kStateSound}});
  incompleteRepair.complete = false;
  // Single-record passes of the two whole-repair modes, each carrying the state the run reports.
  const PassRun repairAll = WholePass(kModeRepairAll, kStateRepairAllSound);
  const PassRun strong = WholePass(kModeStrongRepair, kStateToolLaunched);
  // A case passes only when the plan asks for exactly the listed modes while consuming the
  // outcomes in turn; an empty list, as for --mode 9 and history, means NextPass plans nothing at
  // all.
  const struct {
    const char* name;
    CommandRequest request;
    std::vector<PassRun> outcomes;
    std::vector<int32_t> modes;
  } cases[] = {
      {"check", Request(Command::kCheck), {CheckPass({{4, 1}})}, {kModeCheck}},
      {"fix, sound", Request(Command::kFix), {CheckPass({})}, {kModeCheck}},
      {"fix, repaired in one round",
       Request(Command::kFix),
       {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({})},
       {kModeCheck, kModeRepair, kModeCheck}},
      // The first round started the service (item 2 sound now), the address is still link-local:
      // a second round renews it.
      {"fix, a round that changed something and left a fault",
       Request(Command::kFix),
       {CheckPass({{1, 1}, {2, 4}}), RepairPass({{1, kStateSound}, {2, kStateSound}}), CheckPass({{1, 1}}),
        RepairPass({{1, kStateSound}}), CheckPass({{1, 1}})},
       {kModeCheck, kModeRepair, kModeCheck, kModeRepair, kModeCheck}},
      {"fix, a round that changed nothing",
       Request(Command::kFix),
       {CheckPass({{1, 1}}), RepairPass({{1, kStateSound}}), CheckPass({{1, 1}})},
       {kModeCheck, kModeRepair, kModeCheck}},
      {"fix, a fault word that changed",
       Request(Command::kFix),
       {CheckPass({{2, 5}}), RepairPass({{2, kStateRepairFailed}}), CheckPass({{2, 1}}),
        RepairPass({{2, kStateRepairFailed}}), CheckPass({{2, 1}})},
       {kModeCheck, kModeRepair, kModeCheck, kModeRepair, kModeCheck}},
      {"fix, check did not end", Request(Command::kFix), {incompleteCheck}, {kModeCheck}},
      {"fix, repair did not end", Request(Command::kFix), {CheckPass({{4, 1}}), incompleteRepair},
       {kModeCheck, kModeRepair}},
      {"repair, faults",
       Request(Command::kRepair),
       {CheckPass({{1, 1}, {3, 4}}), RepairPass({{1, kStateSound}, {3, kStateSound}}), CheckPass({{1, 1}})},
       {kModeCheck, kModeRepair, kModeCheck}},
      // repair runs one round even when the round changed something.
      {"repair, one round only",
       Request(Command::kRepair),
       {CheckPass({{1, 1}, {2, 4}}), RepairPass({{1, kStateSound}, {2, kStateSound}}), CheckPass({{1, 1}})},
       {kModeCheck, kModeRepair, kModeCheck}},
      {"repair, sound", Request(Command::kRepair), {CheckPass({})}, {kModeCheck}},
      {"repair-all", Request(Command::kRepairAll), {CheckPass({}), repairAll, CheckPass({})},
       {kModeCheck, kModeRepairAll, kModeCheck}},
      {"repair-all after an adapter link fault", Request(Command::kRepairAll),
       {CheckPass({{0, 2}}), repairAll, CheckPass({{0, 2}})}, {kModeCheck, kModeRepairAll, kModeCheck}},
      {"strong", Request(Command::kStrong), {CheckPass({{1, 1}}), strong, CheckPass({{1, 1}})},
       {kModeCheck, kModeStrongRepair, kModeCheck}},
      {"strong that sent nothing", Request(Command::kStrong), {CheckPass({}), WholePass(kModeStrongRepair, 0)},
       {kModeCheck, kModeStrongRepair}},
      {"--mode 0", Request(Command::kMode, 0), {CheckPass({{4, 1}})}, {kModeCheck}},
      {"--mode 2", Request(Command::kMode, 2), {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({})},
       {kModeCheck, kModeRepair, kModeCheck}},
      {"--mode 4", Request(Command::kMode, 4), {CheckPass({}), repairAll, CheckPass({})},
       {kModeCheck, kModeRepairAll, kModeCheck}},
      {"--mode 5", Request(Command::kMode, 5), {CheckPass({}), strong, CheckPass({})},
       {kModeCheck, kModeStrongRepair, kModeCheck}},
      {"--mode 9", Request(Command::kMode, 9), {}, {}},
      {"undo checks after putting back", Request(Command::kUndo), {CheckPass({{4, 1}})}, {kModeCheck}},
      {"history", Request(Command::kHistory), {}, {}},
  };
  // PlannedModes starts from an empty history on each call, so no case can influence another.
  for (const auto& c : cases) EXPECT_EQ(PlannedModes(c.request, c.outcomes), c.modes) << c.name;
}

// Modes 0, 2, 4 and 5 map to the check, repair, repair-all and strong commands; any other mode, a
// negative one included, is unknown, and EffectiveCommand then leaves the request as
// Command::kMode.
TEST(PassPlan, ModesStandForTheirCommands) {
  const struct {
    int32_t mode;
    bool known;
    Command command;
  } cases[] = {{0, true, Command::kCheck},      {2, true, Command::kRepair}, {4, true, Command::kRepairAll},
               {5, true, Command::kStrong},     {1, false, Command::kMode},  {3, false, Command::kMode},
               {6, false, Command::kMode},      {-1, false, Command::kMode}};
  for (const auto& c : cases) {
    Command command = Command::kMode;
    EXPECT_EQ(CommandForMode(c.mode, &command), c.known) << c.mode;
    EXPECT_EQ(EffectiveCommand(Request(Command::kMode, c.mode)), c.command) << c.mode;
  }
  // Check does not repair, fix does, and --mode 5 resolves through EffectiveCommand to the strong
  // command, which repairs.
  EXPECT_FALSE(CommandRepairs(Command::kCheck));
  EXPECT_TRUE(CommandRepairs(Command::kFix));
  EXPECT_TRUE(CommandRepairs(EffectiveCommand(Request(Command::kMode, 5))));
}

// Repairs is true only for the three repairing pass modes; the check mode and the values 1, 3, 6
// and -1, which map to no command, give false.
TEST(PassPlan, OnlyRepairPassesRepair) {
  for (int32_t mode : {int32_t{kModeRepair}, int32_t{kModeRepairAll}, int32_t{kModeStrongRepair}}) EXPECT_TRUE(Repairs(mode)) << mode;
  for (int32_t mode : {int32_t{kModeCheck}, 1, 3, 6, -1}) EXPECT_FALSE(Repairs(mode)) << mode;
}

// CheckFaults counts faulty check records whatever their fault value, so three faulty items give 3
// and an item-0 fault still counts as 1.
TEST(PassPlan, CheckFaultsCountsTheFaultyItems) {
  EXPECT_EQ(CheckFaults(CheckPass({})), 0);
  EXPECT_EQ(CheckFaults(CheckPass({{1, 1}, {3, 4}, {6, 1}})), 3);
  EXPECT_EQ(CheckFaults(CheckPass({{0, 2}})), 1);
  // Repair records in state 2 do not count: only check records do.
  EXPECT_EQ(CheckFaults(RepairPass({{4, kStateFault}})), 0);
}

// A check record ends its pass only when its last flag is set, while stop records and the single
// records of repair-all and strong passes end it on their own.
TEST(PassPlan, APassEndsAtItsLastRecordOrAStopOrItsSingleRecord) {
  using report::testing::Record;
  const struct {
    report::RecordCopy record;
    bool ends;
  } cases[] = {
      {Record(kKindCheck, kStateSound, 5, 0, 96, false), false},
      {Record(kKindCheck, kStateSound, 6, 0, 113, true), true},
      {Record(kKindCheck, kStateFault, 0, 2, 16, true), true},
      {Record(kKindCheckStopped, kStateStopped, 7), true},
      {Record(kKindRepair, kStateRepairStarted, 4, 1, 98, false), false},
      {Record(kKindRepairStopped, kStateStopped, 7), true},
      {Record(kKindRepairAll, kStateRepairAllSound, 7), true},
      {Record(kKindStrongRepair, kStateToolMissing, 7), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EndsPass(c.record), c.ends) << "kind " << c.record.result.kind << " state " << c.record.result.state;
  }
}

}  // namespace
}  // namespace driver
}  // namespace QV
