/*
 * Runs the journal against a simulated machine furnished by the fixture. A run is begun, the
 * machine is repaired as the items would repair it, and the run is completed. The saved files are
 * then loaded back and checked for the pending state, the changes and lasting effects, pruning to
 * kKeptRuns, and the messages of failed writes.
 */
#include "journal/journal_run.h"

#include <gtest/gtest.h>

#include "journal/change_summary.h"
#include "journal/journal_fixture.h"
#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

using testing::FurnishMachine;
using testing::RepairAsTheItemsDo;

TEST(JournalRun, APendingRunHoldsEveryPlaceAndTheHostsBytesBesideIt) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  JournalStore store(testing::kJournalFolder);
  JournalEntry entry;
  std::string error;
  // This is the first run in an empty folder, so its sequence is 1.
  ASSERT_TRUE(BeginRun(store, "fix", &entry, &error)) << error;

  EXPECT_EQ(entry.sequence, 1u);
  JournalEntry read;
  ASSERT_TRUE(store.Load(1, &read, &error)) << error;
  EXPECT_EQ(read.state, RunState::kPending);
  EXPECT_EQ(read.command, "fix");
  EXPECT_EQ(read.places.size(), ExpandDeclaredPlaces().size());
  // A pending run holds only before states; after is filled in by CompleteRun.
  for (const PlaceRecord& record : read.places) EXPECT_FALSE(record.after.has_value());
  const std::vector<std::wstring> files = machine->sim_files().ListTree(testing::kJournalFolder);
  bool copied = false;
  for (const std::wstring& file : files) {
    // Every file is written through a ".new" side file that the move consumes, so none may remain
    // after a successful save.
    EXPECT_EQ(file.find(L".new"), std::wstring::npos) << "a side file was left: " << WideToUtf8(file);
    if (file.find(L".before") != std::wstring::npos) {
      // The copy saved beside the run must hold the fixture's hosts bytes.
      copied = machine->sim_files().FileBytes(file) == testing::kHostsBytes;
    }
  }
  EXPECT_TRUE(copied);
}

TEST(JournalRun, ACompletedRunKeepsWhatChangedBeforeAndAfterAndWhatCannotBeUndone) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  JournalStore store(testing::kJournalFolder);
  JournalEntry entry;
  std::string error;
  ASSERT_TRUE(BeginRun(store, "fix", &entry, &error)) << error;
  RepairAsTheItemsDo(machine.machine());
  ASSERT_TRUE(CompleteRun(store, {kItemDhcp, kItemDns, kItemHosts, kItemBrowser}, &entry, &error)) << error;

  JournalEntry read;
  ASSERT_TRUE(store.Load(1, &read, &error)) << error;
  EXPECT_EQ(read.state, RunState::kCompleted);
  std::vector<std::string> summaries;
  for (const Change& change : DescribeChanges(read)) summaries.push_back(change.item + " | " + change.summary);
  // Each line joins the item and its summary with a bar, and the whole list is compared, so the
  // order matters too.
  const std::vector<std::string> expected = {
      "DHCP service | DHCP of Local Area Connection: off \xE2\x86\x92 on",
      "DNS | DNS servers of Local Area Connection: 198.51.100.53 \xE2\x86\x92 114.114.114.114",
      "DHCP service | Dhcp service: disabled \xE2\x86\x92 automatic, started",
      "hosts file | hosts file: 2 lines commented out: 10.1.2.3 intranet.corp, 192.168.5.5 nas.local (copy kept)",
      "browser proxy | proxy of the default connection: 198.51.100.80:3128 turned off",
      "browser proxy | proxy options of the default connection rewritten",
  };
  EXPECT_EQ(summaries, expected);
  // The started-service line comes first because CompleteRun adds it while rereading the places,
  // before the declared effects of the writers.
  const std::vector<std::string> lasting = {
      "the Dhcp service was started",
      "what netsh did, if the DHCP service repair started it to hand the adapter back to DHCP",
      "the DNS resolver cache flush of the DNS repair",
      "what netsh did, if the DNS repair started it to set the adapter's DNS servers",
      "the regsvr32 registrations of the browser components (once per module load)",
  };
  EXPECT_EQ(read.lasting, lasting);
}

TEST(JournalRun, KeepsTheLatestTwentyRuns) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  JournalStore store(testing::kJournalFolder);
  std::string error;
  // 23 runs with kKeptRuns at 20: BeginRun prunes after each save, so runs 1 to 3 go and runs 4 to
  // 23 remain.
  for (int run = 0; run < 23; ++run) {
    JournalEntry entry;
    ASSERT_TRUE(BeginRun(store, "repair", &entry, &error)) << error;
    ASSERT_TRUE(CompleteRun(store, {}, &entry, &error)) << error;
  }
  const std::vector<std::uint32_t> sequences = store.Sequences();
  ASSERT_EQ(sequences.size(), kKeptRuns);
  EXPECT_EQ(sequences.front(), 4u);
  EXPECT_EQ(sequences.back(), 23u);
  // Prune deletes every file carrying a pruned run's prefix, so no file of run 3 may remain.
  for (const std::wstring& file : machine->sim_files().ListTree(testing::kJournalFolder)) {
    EXPECT_EQ(file.find(L"run-000003."), std::wstring::npos) << WideToUtf8(file);
  }
}

TEST(JournalRun, AJournalThatCannotBeReplacedKeepsItsPendingText) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  JournalStore store(testing::kJournalFolder);
  JournalEntry entry;
  std::string error;
  ASSERT_TRUE(BeginRun(store, "fix", &entry, &error)) << error;
  RepairAsTheItemsDo(machine.machine());
  // The move that would put the completed text over run 1's JSON fails.
  machine->sim_files().FailCall(os::sim::SimFiles::Call::kMove, store.EntryPath(1), 5);
  EXPECT_FALSE(CompleteRun(store, {kItemHosts}, &entry, &error));
  EXPECT_EQ(error, "cannot write " + WideToUtf8(store.EntryPath(1)));
  machine->sim_files().ClearFailures();
  JournalEntry read;
  ASSERT_TRUE(store.Load(1, &read, &error)) << error;
  // The side file was never moved in, so Load still finds the pending journal written by BeginRun.
  EXPECT_EQ(read.state, RunState::kPending);
}

TEST(JournalRun, AFolderThatCannotBeCreatedIsNamed) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  // A plain file where a parent folder should be makes EnsureFolder fail, and the error names the
  // full journal folder.
  machine->sim_files().PutFile(L"C:\\ProgramData\\Linkmend", "a file where the folder goes");
  JournalStore store(testing::kJournalFolder);
  JournalEntry entry;
  std::string error;
  EXPECT_FALSE(BeginRun(store, "fix", &entry, &error));
  EXPECT_EQ(error, "cannot create the journal folder C:\\ProgramData\\Linkmend\\journal");
}

}  // namespace
}  // namespace journal
}  // namespace QV
