/*
 * Tests Summarize on runs built pass by pass with the fixture helpers, checking faults remaining,
 * exit codes, verdicts, per-round data and incomplete runs. Item numbers follow the fixture check
 * pass over items 0..6, in which an item 0 fault ends the pass early. A fault pair's second number
 * is the fault word, and a repair pair's second number is the finished state.
 */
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

// what names each case, so a failed expectation says which run broke.
struct ExitCase {
  const char* what;
  Run run;
  int faultsRemaining;
  int exitCode;
};

// In these cases the whole-pass state never decides a verdict; only the check after it does. A
// repair-all that reported 0x10000 still reaches every item, so a sound recheck gives 0 faults. A
// strong repair with state 0 leaves its pass incomplete, giving exit 1 with no fault. An empty,
// complete pass adds nothing and keeps exit 0.
TEST(RunSummary, FaultsRemainingAndExitCodeFollowTheLastCheck) {
  const ExitCase cases[] = {
      {"sound check", MakeRun("check", {CheckPass({})}), 0, kExitSound},
      {"check with two faults", MakeRun("check", {CheckPass({{4, 1}, {6, 1}})}), 2, kExitFaultsRemain},
      {"fix that repaired everything",
       MakeRun("fix", {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({})}), 0, kExitSound},
      // A repair that reported success does not hide a fault the check after it still finds.
      {"fix whose second check still finds the fault",
       MakeRun("fix", {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({{4, 1}})}), 1,
       kExitFaultsRemain},
      // A repair that reported failure counts for nothing once the check after it finds the item sound.
      {"repair that reported failure, checked sound",
       MakeRun("repair", {CheckPass({{6, 1}}), RepairPass({{6, kStateRepairFailed}}), CheckPass({})}), 0,
       kExitSound},
      {"repair whose service did not start",
       MakeRun("repair", {CheckPass({{2, 4}}), RepairPass({{2, kStateRepairNeedsRestart}}), CheckPass({{2, 4}})}), 1,
       kExitFaultsRemain},
      // Without a check after it, a repair confirms nothing.
      {"repair with no check after it",
       MakeRun("repair", {CheckPass({{4, 1}, {6, 1}}), RepairPass({{4, kStateSound}, {6, kStateSound}})}), 2,
       kExitFaultsRemain},
      // The module's repair-all pass reports success for repairs that were given nothing to do.
      {"repair-all that reported success, a fault still there",
       MakeRun("repair-all",
               {CheckPass({{2, 4}}), WholePass(kModeRepairAll, kStateRepairAllSound), CheckPass({{2, 4}})}),
       1, kExitFaultsRemain},
      {"repair-all that reported a failure, checked sound",
       MakeRun("repair-all",
               {CheckPass({{5, 1}}), WholePass(kModeRepairAll, kStateRepairAllFailed, 0x10000), CheckPass({})}),
       0, kExitSound},
      {"strong repair, checked sound",
       MakeRun("strong", {CheckPass({{1, 1}}), WholePass(kModeStrongRepair, kStateToolLaunched), CheckPass({})}), 0,
       kExitSound},
      {"strong repair without netsh",
       MakeRun("strong", {CheckPass({{1, 1}}), WholePass(kModeStrongRepair, kStateToolMissing), CheckPass({{1, 1}})}),
       1, kExitFaultsRemain},
      {"strong repair that sent nothing", MakeRun("strong", {CheckPass({}), WholePass(kModeStrongRepair, 0)}), 0,
       kExitFaultsRemain},
      {"mode that sends no record", MakeRun("--mode", {testing::EmptyPass(3)}), 0, kExitSound},
  };
  // Both the count and the exit code are checked, so an incomplete run with no faults is told
  // apart from a run with faults.
  for (const ExitCase& c : cases) {
    const RunSummary summary = Summarize(c.run);
    EXPECT_EQ(summary.faultsRemaining, c.faultsRemaining) << c.what;
    EXPECT_EQ(summary.exitCode, c.exitCode) << c.what;
  }
}

// Item 0 never had a fault and stays kSound. Items 1 and 2 were repaired (one reported sound, one
// failed), but the recheck still finds faults, so both are kStillFaulty. Item 4 is clean on
// recheck, so it is kFixed, which leaves two faults.
TEST(RunSummary, VerdictsSayWhatTheCheckAfterTheRepairFound) {
  const RunSummary fix = Summarize(MakeRun(
      "fix", {CheckPass({{1, 1}, {2, 5}, {4, 1}}),
              RepairPass({{1, kStateSound}, {2, kStateRepairFailed}, {4, kStateSound}}), CheckPass({{1, 1}, {2, 1}})}));
  EXPECT_EQ(fix.items[0].verdict, ItemVerdict::kSound);
  EXPECT_EQ(fix.items[1].verdict, ItemVerdict::kStillFaulty);
  EXPECT_EQ(fix.items[2].verdict, ItemVerdict::kStillFaulty);
  // The fault after the repair is not the one before: the verdict rests on the later word.
  EXPECT_EQ(fix.items[2].check.fault, 5u);
  EXPECT_EQ(fix.items[2].latestFault, 1u);
  EXPECT_EQ(fix.items[4].verdict, ItemVerdict::kFixed);
  EXPECT_EQ(fix.faultsRemaining, 2);

  // The strong repair reaches the adapter, IP configuration, DHCP and DNS items, not the hosts file.
  const RunSummary strong = Summarize(MakeRun(
      "strong", {CheckPass({{1, 1}, {4, 1}}), WholePass(kModeStrongRepair, kStateToolLaunched), CheckPass({{4, 1}})}));
  EXPECT_EQ(strong.items[1].verdict, ItemVerdict::kFixed);
  EXPECT_TRUE(strong.items[3].repairRan);
  EXPECT_EQ(strong.items[4].verdict, ItemVerdict::kNotRepaired);
  EXPECT_FALSE(strong.items[4].repairRan);

  // Without netsh.exe the strong repair reached nothing.
  const RunSummary missing = Summarize(MakeRun(
      "strong", {CheckPass({{1, 1}}), WholePass(kModeStrongRepair, kStateToolMissing), CheckPass({{1, 1}})}));
  EXPECT_EQ(missing.items[1].verdict, ItemVerdict::kNotRepaired);

  // Item 5 had no fault and no later check, so its verdict falls back to the first check, which is
  // sound.
  const RunSummary unconfirmed =
      Summarize(MakeRun("repair", {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}})}));
  EXPECT_EQ(unconfirmed.items[4].verdict, ItemVerdict::kUnconfirmed);
  EXPECT_EQ(unconfirmed.items[5].verdict, ItemVerdict::kSound);
}

// Item 1 is still faulty after round 0 and sound after round 1, so it becomes kFixed. Item 2 is
// repaired only in round 0, yet it still has a round 1 with ran false. Its verdict uses round 1's
// sound check and round 0's repair, so it is also kFixed. The final check is clean, so exit 0.
TEST(RunSummary, EachRoundKeepsItsRepairAndTheCheckAfterIt) {
  const RunSummary summary = Summarize(MakeRun(
      "fix", {CheckPass({{1, 1}, {2, 4}}), RepairPass({{1, kStateSound}, {2, kStateSound}}), CheckPass({{1, 1}}),
              RepairPass({{1, kStateSound}}), CheckPass({})}));
  EXPECT_EQ(summary.rounds, 2);
  const ItemSummary& ip = summary.items[1];
  ASSERT_EQ(ip.rounds.size(), 2u);
  EXPECT_TRUE(ip.rounds[0].ran);
  EXPECT_EQ(ip.rounds[0].after.fault, 1u);
  EXPECT_TRUE(ip.rounds[1].ran);
  EXPECT_TRUE(ip.rounds[1].after.known);
  EXPECT_EQ(ip.rounds[1].after.fault, 0u);
  EXPECT_EQ(ip.verdict, ItemVerdict::kFixed);
  const ItemSummary& dhcp = summary.items[2];
  EXPECT_TRUE(dhcp.rounds[0].ran);
  EXPECT_FALSE(dhcp.rounds[1].ran);
  EXPECT_EQ(dhcp.verdict, ItemVerdict::kFixed);
  EXPECT_EQ(summary.exitCode, kExitSound);
}

// The first check fills check and the second fills after. Item 5's failed repair, followed by a
// recheck that still finds the fault, leaves it remaining. Item 0 had no repair record, so its
// outcome stays kNone.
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

// The fixture stops after item 0's fault, so item 4's fault is never recorded and only one fault
// remains.
TEST(RunSummary, AnAdapterLinkFaultLeavesTheOtherItemsUnchecked) {
  const RunSummary summary = Summarize(MakeRun("check", {CheckPass({{0, 2}, {4, 1}})}));
  EXPECT_TRUE(summary.items[0].check.known);
  EXPECT_EQ(summary.items[0].check.fault, 2u);
  for (int id = 1; id < kItemCount; ++id) EXPECT_FALSE(summary.items[id].check.known) << id;
  EXPECT_EQ(summary.faultsRemaining, 1);
}

// resize(4) keeps items 0 and 1 (their started and finished records) before the stop record. No
// fault remains, but the stop alone forces exit 1.
TEST(RunSummary, StoppedOrUnfinishedPassesMakeTheRunIncomplete) {
  PassRun stopped = CheckPass({});
  stopped.records.resize(4);
  stopped.records.push_back(Record(kKindCheckStopped, kStateStopped, 7));
  const RunSummary stoppedSummary = Summarize(MakeRun("check", {stopped}));
  EXPECT_TRUE(stoppedSummary.incomplete);
  EXPECT_EQ(stoppedSummary.faultsRemaining, 0);
  EXPECT_EQ(stoppedSummary.exitCode, kExitFaultsRemain);

  // Six records cover items 0..2, and complete=false marks the pass as cut off before its final
  // record.
  PassRun unfinished = CheckPass({});
  unfinished.records.resize(6);
  unfinished.complete = false;
  EXPECT_EQ(Summarize(MakeRun("check", {unfinished})).exitCode, kExitFaultsRemain);

  // A repair-stopped record also makes the run incomplete.
  PassRun repairStopped = RepairPass({{4, kStateSound}});
  repairStopped.records.push_back(Record(kKindRepairStopped, kStateStopped, 7));
  EXPECT_TRUE(Summarize(MakeRun("repair", {CheckPass({{4, 1}}), repairStopped})).incomplete);
}

// Fault records for ids 7, -1 and 1000 are skipped by the item-range test, so the run stays at 0
// faults.
TEST(RunSummary, RecordsWithItemIdsOutsideTheTableAreIgnored) {
  PassRun pass = CheckPass({});
  pass.records.push_back(Record(kKindCheck, kStateFault, 7, 1));
  pass.records.push_back(Record(kKindCheck, kStateFault, -1, 1));
  pass.records.push_back(Record(kKindCheck, kStateFault, 1000, 1));
  const RunSummary summary = Summarize(MakeRun("check", {pass}));
  EXPECT_EQ(summary.faultsRemaining, 0);
}

// The fixture passes the word through an int32 code, and Summarize casts it back without losing
// the high bit.
TEST(RunSummary, AFaultWordWithTheSignBitSetReadsAsUnsigned) {
  const RunSummary summary = Summarize(MakeRun("check", {CheckPass({{3, 0x80000002u}})}));
  EXPECT_EQ(summary.items[3].check.fault, 0x80000002u);
}

}  // namespace
}  // namespace report
}  // namespace QV
