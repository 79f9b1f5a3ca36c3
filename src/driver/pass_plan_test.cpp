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
using report::testing::EmptyPass;
using report::testing::RepairPass;
using report::testing::WholePass;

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
    if (done.size() >= outcomes.size()) break;
    EXPECT_EQ(outcomes[done.size()].mode, step.mode) << "pass " << done.size();
    done.push_back(outcomes[done.size()]);
  }
  return modes;
}

TEST(PassPlan, EachCommandRunsItsPassesInOrder) {
  PassRun incompleteCheck = CheckPass({});
  incompleteCheck.complete = false;
  PassRun incompleteRepair = RepairPass({{1, kStateSound}});
  incompleteRepair.complete = false;
  const struct {
    const char* name;
    CommandRequest request;
    std::vector<PassRun> outcomes;
    std::vector<int32_t> modes;
  } cases[] = {
      {"check", Request(Command::kCheck), {CheckPass({{4, 1}})}, {kModeCheck}},
      {"fix, sound", Request(Command::kFix), {CheckPass({})}, {kModeCheck}},
      {"fix, faults",
       Request(Command::kFix),
       {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({})},
       {kModeCheck, kModeRepair, kModeCheck}},
      {"fix, check did not end", Request(Command::kFix), {incompleteCheck}, {kModeCheck}},
      {"fix, repair did not end",
       Request(Command::kFix),
       {CheckPass({{4, 1}}), incompleteRepair},
       {kModeCheck, kModeRepair}},
      {"repair, faults",
       Request(Command::kRepair),
       {CheckPass({{1, 1}, {3, 4}}), RepairPass({{1, kStateSound}, {3, kStateSound}})},
       {kModeCheck, kModeRepair}},
      {"repair, sound", Request(Command::kRepair), {CheckPass({})}, {kModeCheck}},
      {"repair-all", Request(Command::kRepairAll), {WholePass(kModeRepairAll, kStateRepairAllSound)}, {kModeRepairAll}},
      {"strong", Request(Command::kStrong), {WholePass(kModeStrongRepair, kStateToolLaunched)}, {kModeStrongRepair}},
      {"--mode 0", Request(Command::kMode, 0), {CheckPass({{4, 1}})}, {kModeCheck}},
      {"--mode 2", Request(Command::kMode, 2), {EmptyPass(kModeRepair)}, {kModeRepair}},
      {"--mode 9", Request(Command::kMode, 9), {EmptyPass(9)}, {9}},
      {"undo checks after putting back", Request(Command::kUndo), {CheckPass({{4, 1}})}, {kModeCheck}},
      {"history", Request(Command::kHistory), {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlannedModes(c.request, c.outcomes), c.modes) << c.name;
}

TEST(PassPlan, OnlyPassesThatSendRecordsAreWaitedFor) {
  const struct {
    int32_t mode;
    bool sendsRecords;
  } cases[] = {{0, true}, {2, false}, {4, true}, {5, true}, {1, false}, {9, false}};
  for (const auto& c : cases) {
    PassStep step;
    ASSERT_TRUE(NextPass(Request(Command::kMode, c.mode), {}, &step));
    EXPECT_EQ(step.sendsRecords, c.sendsRecords) << c.mode;
  }
  PassStep step;
  ASSERT_TRUE(NextPass(Request(Command::kFix), {CheckPass({{5, 1}})}, &step));
  EXPECT_EQ(step.mode, kModeRepair);
  EXPECT_TRUE(step.sendsRecords);
}

TEST(PassPlan, OnlyRepairPassesRepair) {
  for (int32_t mode : {int32_t{kModeRepair}, int32_t{kModeRepairAll}, int32_t{kModeStrongRepair}}) EXPECT_TRUE(Repairs(mode)) << mode;
  for (int32_t mode : {int32_t{kModeCheck}, 1, 3, 6, -1}) EXPECT_FALSE(Repairs(mode)) << mode;
}

TEST(PassPlan, CheckFaultsCountsTheFaultyItems) {
  EXPECT_EQ(CheckFaults(CheckPass({})), 0);
  EXPECT_EQ(CheckFaults(CheckPass({{1, 1}, {3, 4}, {6, 1}})), 3);
  EXPECT_EQ(CheckFaults(CheckPass({{0, 2}})), 1);
  // Repair records in state 2 do not count: only check records do.
  EXPECT_EQ(CheckFaults(RepairPass({{4, kStateFault}})), 0);
}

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
