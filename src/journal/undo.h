// Undo of the latest run that is not undone yet: every place the run changed is put back to what
// it held before the run, but only where it still holds what the run left there; a place changed
// since is left alone and counts as a conflict. Nothing outside the declared places is written,
// and a journal that cannot be read in full changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "journal/journal_store.h"

namespace QV {
namespace journal {

enum class UndoAction {
  kRestore,      // the place holds what the run left: it is put back
  kAlreadyBack,  // the place holds what it held before the run
  kConflict,     // the place changed since the run: left alone
};

struct UndoStep {
  std::size_t record = 0;  // index into the entry's places
  UndoAction action = UndoAction::kRestore;
  std::string place;    // the place's name
  std::string summary;  // what undo does there, or why it leaves it
};

struct UndoPlan {
  std::wstring journalPath;
  JournalEntry entry;
  std::vector<UndoStep> steps;
};

enum class PlanOutcome { kReady, kNothingToUndo, kRefused };

// Finds the latest run not undone and compares each of its places with what it holds now.
// kNothingToUndo and kRefused come with a message naming the folder or the journal file.
PlanOutcome PlanUndo(JournalStore& store, UndoPlan* plan, std::string* message);

struct UndoResult {
  std::vector<std::string> restored;   // summaries
  std::vector<std::string> conflicts;  // places left alone, with what they hold now
  std::vector<std::string> failed;     // places that could not be put back
  std::string journalError;            // the run could not be marked undone
};

// Puts the planned places back and marks the run undone.
UndoResult ApplyUndo(JournalStore& store, UndoPlan* plan);

}  // namespace journal
}  // namespace QV
