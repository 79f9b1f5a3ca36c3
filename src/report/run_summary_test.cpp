#include "report/run_summary.h"

#include <gtest/gtest.h>

#include "report/run_fixtures_test.h"

namespace QV {
namespace report {
namespace {

using testing::CheckPass;
using testing::MakeRun;
using testing::Record;
using testing::RepairPass;
using testing::WholePass;

struct ExitCase {
  const char* what;
  Run run;
  int faultsRemaining;
  int exitCode;
};

TEST(RunSummary, FaultsRemainingAndExitCodeFollowTheLatestWordOfEachItem) {
  const ExitCase cases[] = {
      {"sound check", MakeRun("check", {CheckPass({})}), 0, kExitSound},
      {"check with two faults", MakeRun("check", {CheckPass({{4, 1}, {6, 1}})}), 2, kExitFaultsRemain},
      {"fix that repaired everything",
       MakeRun("fix", {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({})}), 0, kExitSound},
      // A repair that reported success does not hide a fault the second check still finds.
      {"fix whose second check still finds the fault",
       MakeRun("fix", {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({{4, 1}})}), 1,
       kExitFaultsRemain},
      {"repair: one succeeded, one failed",
       MakeRun("repair", {CheckPass({{4, 1}, {6, 1}}), RepairPass({{4, kStateSound}, {6, kStateRepairFailed}})}),
       1, kExitFaultsRemain},
      {"repair whose service did not start",
       MakeRun("repair", {CheckPass({{2, 4}}), RepairPass({{2, kStateRepairNeedsRestart}})}), 1, kExitFaultsRemain},
      {"repair-all: every repair succeeded", MakeRun("repair-all", {WholePass(kModeRepairAll, kStateRepairAllSound)}),
       0, kExitSound},
      {"repair-all: some repairs failed",
       MakeRun("repair-all", {WholePass(kModeRepairAll, kStateRepairAllFailed, 0x10000)}), 1, kExitFaultsRemain},
      {"strong repair launched", MakeRun("strong", {WholePass(kModeStrongRepair, kStateToolLaunched)}), 0,
       kExitSound},
      {"strong repair without netsh", MakeRun("strong", {WholePass(kModeStrongRepair, kStateToolMissing)}), 1,
       kExitFaultsRemain},
      {"strong repair that sent nothing", MakeRun("strong", {WholePass(kModeStrongRepair, 0)}), 1,
       kExitFaultsRemain},
      {"mode that sends no record", MakeRun("--mode", {testing::EmptyPass(3)}), 0, kExitSound},
      {"repair with nothing queued", MakeRun("repair", {CheckPass({}), testing::EmptyPass(kModeRepair)}), 0,
       kExitSound},
  };
  for (const ExitCase& c : cases) {
    const RunSummary summary = Summarize(c.run);
    EXPECT_EQ(summary.faultsRemaining, c.faultsRemaining) << c.what;
    EXPECT_EQ(summary.exitCode, c.exitCode) << c.what;
  }
}

TEST(RunSummary, FixKeepsTheFirstCheckAsBeforeAndTheSecondAsAfter) {
  const RunSummary summary = Summarize(
      MakeRun("fix", {CheckPass({{4, 1}, {5, 1}}), RepairPass({{4, kStateSound}, {5, kStateRepairFailed}}),
                      CheckPass({{5, 1}})}));
  ASSERT_TRUE(summary.checkedAgain);
  EXPECT_TRUE(summary.items[4].check.known);
  EXPECT_EQ(summary.items[4].check.fault, 1u);
  EXPECT_EQ(summary.items[4].repair, RepairOutcome::kRepaired);
  EXPECT_TRUE(summary.items[4].after.known);
  EXPECT_EQ(summary.items[4].after.fault, 0u);
  EXPECT_FALSE(summary.items[4].faultRemains);
  EXPECT_EQ(summary.items[5].repair, RepairOutcome::kFailed);
  EXPECT_TRUE(summary.items[5].faultRemains);
  EXPECT_EQ(summary.items[0].repair, RepairOutcome::kNone);
  EXPECT_EQ(summary.faultsRemaining, 1);
}

TEST(RunSummary, AnAdapterLinkFaultLeavesTheOtherItemsUnchecked) {
  const RunSummary summary = Summarize(MakeRun("check", {CheckPass({{0, 2}, {4, 1}})}));
  EXPECT_TRUE(summary.items[0].check.known);
  EXPECT_EQ(summary.items[0].check.fault, 2u);
  for (int id = 1; id < kItemCount; ++id) EXPECT_FALSE(summary.items[id].check.known) << id;
  EXPECT_EQ(summary.faultsRemaining, 1);
}

TEST(RunSummary, StoppedOrUnfinishedPassesMakeTheRunIncomplete) {
  PassRun stopped = CheckPass({});
  stopped.records.resize(4);
  stopped.records.push_back(Record(kKindCheckStopped, kStateStopped, 7));
  const RunSummary stoppedSummary = Summarize(MakeRun("check", {stopped}));
  EXPECT_TRUE(stoppedSummary.incomplete);
  EXPECT_EQ(stoppedSummary.faultsRemaining, 0);
  EXPECT_EQ(stoppedSummary.exitCode, kExitFaultsRemain);

  PassRun unfinished = CheckPass({});
  unfinished.records.resize(6);
  unfinished.complete = false;
  EXPECT_EQ(Summarize(MakeRun("check", {unfinished})).exitCode, kExitFaultsRemain);

  PassRun repairStopped = RepairPass({{4, kStateSound}});
  repairStopped.records.push_back(Record(kKindRepairStopped, kStateStopped, 7));
  EXPECT_TRUE(Summarize(MakeRun("repair", {CheckPass({{4, 1}}), repairStopped})).incomplete);
}

TEST(RunSummary, RecordsWithItemIdsOutsideTheTableAreIgnored) {
  PassRun pass = CheckPass({});
  pass.records.push_back(Record(kKindCheck, kStateFault, 7, 1));
  pass.records.push_back(Record(kKindCheck, kStateFault, -1, 1));
  pass.records.push_back(Record(kKindCheck, kStateFault, 1000, 1));
  const RunSummary summary = Summarize(MakeRun("check", {pass}));
  EXPECT_EQ(summary.faultsRemaining, 0);
}

TEST(RunSummary, AFaultWordWithTheSignBitSetReadsAsUnsigned) {
  const RunSummary summary = Summarize(MakeRun("check", {CheckPass({{3, 0x80000002u}})}));
  EXPECT_EQ(summary.items[3].check.fault, 0x80000002u);
}

}  // namespace
}  // namespace report
}  // namespace QV
