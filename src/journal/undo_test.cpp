/*
 * Tests undo end to end on a simulated machine. The fixture furnishes the machine and snapshots
 * every declared place. A test then makes the repairs between BeginRun and CompleteRun, plans and
 * applies the undo, and compares a new snapshot with the old one. Everything reads places in
 * expansion order, so ExpectSameMachine can compare the two lists pair by pair, by name and
 * content. The cases are a full restore, a place edited after the run, two stacked runs undone one
 * at a time, a journal never completed, and journals that fail to load.
 */
#include "journal/undo.h"

#include <gtest/gtest.h>

#include "journal/journal_fixture.h"
#include "journal/journal_run.h"
#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

using testing::FurnishMachine;
using testing::RepairAsTheItemsDo;

std::vector<std::pair<std::wstring, PlaceState>> Everything() {
  std::vector<std::pair<std::wstring, PlaceState>> states;
  for (const Place& place : ExpandDeclaredPlaces()) states.emplace_back(place.Name(), ReadPlace(place));
  return states;
}

void ExpectSameMachine(const std::vector<std::pair<std::wstring, PlaceState>>& expected) {
  const auto now = Everything();
  // The sizes are asserted first, so the index loop cannot run past the shorter list.
  ASSERT_EQ(now.size(), expected.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(now[i].first, expected[i].first);
    EXPECT_TRUE(SameContent(now[i].second, expected[i].second)) << WideToUtf8(now[i].first);
  }
}

class JournalUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    FurnishMachine(machine_.machine());
    // The snapshot is taken after furnishing and before any run, so matching it later means the
    // machine is back as it was before the repairs.
    before_ = Everything();
  }

  // With complete false, the repairs are made but CompleteRun is never called, so the entry stays
  // pending and its records have no after states.
  void RunFix(bool complete = true) {
    JournalEntry entry;
    std::string error;
    ASSERT_TRUE(BeginRun(store_, "fix", &entry, &error)) << error;
    RepairAsTheItemsDo(machine_.machine());
    if (complete) {
      ASSERT_TRUE(CompleteRun(store_, {kItemDhcp, kItemDns, kItemHosts, kItemBrowser}, &entry, &error)) << error;
    }
  }

  os::sim::ScopedMachineForTesting machine_;
  JournalStore store_{testing::kJournalFolder};
  std::vector<std::pair<std::wstring, PlaceState>> before_;
};

TEST_F(JournalUndo, PutsBackEveryPlaceTheRunChangedAndMarksItUndone) {
  RunFix();
  UndoPlan plan;
  std::string message;
  ASSERT_EQ(PlanUndo(store_, &plan, &message), PlanOutcome::kReady) << message;
  // In a fresh store the first run gets sequence 1.
  EXPECT_EQ(plan.journalPath, store_.EntryPath(1));
  std::vector<std::string> summaries;
  for (const UndoStep& step : plan.steps) {
    EXPECT_EQ(step.action, UndoAction::kRestore) << step.place;
    summaries.push_back(step.summary);
  }
  // The second step is the DNS servers, worded as a change from what the run left to what was
  // there before.
  ASSERT_GE(summaries.size(), 2u);
  EXPECT_EQ(summaries[1], "DNS servers of Local Area Connection: 114.114.114.114 \xE2\x86\x92 198.51.100.53");

  const UndoResult result = ApplyUndo(store_, &plan);
  EXPECT_EQ(result.restored.size(), plan.steps.size());
  EXPECT_TRUE(result.conflicts.empty());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(result.journalError, "");
  ExpectSameMachine(before_);
  EXPECT_EQ(machine_->sim_files().FileBytes(testing::kHostsFile), testing::kHostsBytes);
  EXPECT_EQ(machine_->sim_internet().flags(), os::kProxyTypeDirect | os::kProxyTypeProxy);
  // The service is started still: only its start type goes back.
  EXPECT_EQ(machine_->sim_services().Get(kDhcpServiceName)->startType, os::kServiceDisabled);
  EXPECT_EQ(machine_->sim_services().Get(kDhcpServiceName)->state, os::kServiceRunning);

  JournalEntry read;
  ASSERT_TRUE(store_.Load(1, &read, &message)) << message;
  EXPECT_EQ(read.state, RunState::kUndone);
  // With every run now undone, a second plan finds nothing, and its message names the store's
  // folder.
  EXPECT_EQ(PlanUndo(store_, &plan, &message), PlanOutcome::kNothingToUndo);
  EXPECT_EQ(message, "nothing to undo: no run in C:\\ProgramData\\Linkmend\\journal that is not undone");
}

TEST_F(JournalUndo, APlaceChangedSinceTheRunIsAConflictAndLeftAlone) {
  RunFix();
  // The hosts file is rewritten after the run, so it matches neither before nor after. It becomes
  // the only conflict, and its 21 plus 27 bytes give the 48 in the text.
  machine_->sim_files().PutFile(testing::kHostsFile, "127.0.0.1 localhost\r\n10.9.9.9 edited.after.fix\r\n");
  UndoPlan plan;
  std::string message;
  ASSERT_EQ(PlanUndo(store_, &plan, &message), PlanOutcome::kReady) << message;
  const UndoResult result = ApplyUndo(store_, &plan);
  ASSERT_EQ(result.conflicts.size(), 1u);
  EXPECT_EQ(result.conflicts[0].rfind("C:\\Windows\\System32\\drivers\\etc\\hosts: changed since the run (now 48 bytes", 0),
            0u)
      << result.conflicts[0];
  EXPECT_NE(result.conflicts[0].find("); left alone"), std::string::npos);
  EXPECT_EQ(machine_->sim_files().FileBytes(testing::kHostsFile), "127.0.0.1 localhost\r\n10.9.9.9 edited.after.fix\r\n");
  // Everything else went back.
  EXPECT_EQ(result.restored.size(), plan.steps.size() - 1);
  EXPECT_EQ(machine_->sim_registry().Get(os::HkeyLocalMachine(), testing::InterfaceKey(), L"NameServer")->data,
            os::RegStringData(L"198.51.100.53"));
  JournalEntry read;
  ASSERT_TRUE(store_.Load(1, &read, &message)) << message;
  // The conflicts are saved with the entry that is now marked undone.
  EXPECT_EQ(read.conflicts, result.conflicts);
}

TEST_F(JournalUndo, ASecondUndoTakesTheRunBefore) {
  RunFix();
  // afterFirst is the machine as the first run left it, and undoing the second run must bring it
  // back exactly there.
  const auto afterFirst = Everything();
  // A second run that changes the DNS servers again.
  JournalEntry entry;
  std::string error;
  ASSERT_TRUE(BeginRun(store_, "repair", &entry, &error)) << error;
  os::Machine& seam = machine_.machine();
  // The value is written straight through the registry seam while the second run is open, so the
  // second journal records it.
  seam.registry().SHSetValue(os::HkeyLocalMachine(), testing::InterfaceKey(), L"NameServer", os::kRegSz,
                             os::RegStringData(L"192.0.2.1"));
  ASSERT_TRUE(CompleteRun(store_, {kItemDns}, &entry, &error)) << error;

  UndoPlan plan;
  ASSERT_EQ(PlanUndo(store_, &plan, &error), PlanOutcome::kReady) << error;
  // The newest run is planned first.
  EXPECT_EQ(plan.entry.sequence, 2u);
  ApplyUndo(store_, &plan);
  ExpectSameMachine(afterFirst);
  // The first run comes next, because the second is now marked undone.
  ASSERT_EQ(PlanUndo(store_, &plan, &error), PlanOutcome::kReady) << error;
  EXPECT_EQ(plan.entry.sequence, 1u);
  ApplyUndo(store_, &plan);
  ExpectSameMachine(before_);
}

TEST_F(JournalUndo, ARunThatEndedBeforeItsJournalWasCompletedIsUndoneFromThePendingJournal) {
  RunFix(/*complete=*/false);
  UndoPlan plan;
  std::string message;
  ASSERT_EQ(PlanUndo(store_, &plan, &message), PlanOutcome::kReady) << message;
  // A pending entry has no after states, so each place is restored whatever it holds, and none is
  // a conflict.
  EXPECT_EQ(plan.entry.state, RunState::kPending);
  const UndoResult result = ApplyUndo(store_, &plan);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(result.conflicts.empty());
  ExpectSameMachine(before_);
}

TEST_F(JournalUndo, ABadJournalIsRefusedByNameAndNothingChanges) {
  RunFix();
  const auto repaired = Everything();
  // Each case overwrites the saved journal in place. It must be refused with the journal's path
  // and a reason, and the repaired machine must stay untouched.
  const std::wstring path = store_.EntryPath(1);
  std::string text = machine_->sim_files().FileBytes(path);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"truncated", text.substr(0, text.size() - 40), "it is not complete JSON"},
      {"of another version", [&] {
         std::string other = text;
         // 13 is the length of the replaced text, so only the version digit changes.
         other.replace(other.find("\"version\" : 1"), 13, "\"version\" : 9");
         return other;
       }(), "its format version is not 1"},
      {"naming a place no repair writes", [&] {
         std::string other = text;
         // 29 is the length of the key text with its doubled backslashes as it appears in the
         // JSON, so the key now names a place no declaration covers.
         other.replace(other.find("Tcpip\\\\Parameters\\\\Interfaces"), 29, "Tcpip\\\\Parameters\\\\Elsewhere");
         return other;
       }(), "is not one a repair writes"},
  };
  for (const auto& c : cases) {
    machine_->sim_files().PutFile(path, c.bytes);
    UndoPlan plan;
    std::string message;
    EXPECT_EQ(PlanUndo(store_, &plan, &message), PlanOutcome::kRefused) << c.what;
    // The message must start with the journal's path followed by a colon.
    EXPECT_EQ(message.rfind(WideToUtf8(path) + ": ", 0), 0u) << c.what << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    // The machine is compared with what the run left, so a refused plan wrote nothing.
    ExpectSameMachine(repaired);
  }
}

}  // namespace
}  // namespace journal
}  // namespace QV
