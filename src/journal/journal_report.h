// What the programs print of the journal: the changes of the runs a command journaled, the plan
// and the outcome of an undo, the list of runs; for people and as JSON.
#pragma once

#include <string>
#include <vector>

#include <json/json.h>

#include "journal/journal_entry.h"
#include "journal/journal_store.h"
#include "journal/undo.h"

namespace QV {
namespace journal {

// "Changes ..." with one line per change and "Cannot be undone: ..." with one line each; empty
// when no run was journaled.
std::string ChangesText(const JournalStore& store, const std::vector<JournalEntry>& runs);
// [{"item", "place", "kind", "before", "after", "summary"}, ...] over the runs.
Json::Value ChangesJson(const std::vector<JournalEntry>& runs);
// The texts of what cannot be undone, over the runs.
Json::Value LastingJson(const std::vector<JournalEntry>& runs);

// What undo is about to do: the run, each place put back, already back or left as a conflict,
// and what the run did that cannot be undone.
std::string UndoPlanText(const UndoPlan& plan);
std::string UndoResultText(const UndoResult& result);
Json::Value UndoJson(const UndoPlan& plan, const UndoResult& result);

// Every run in the folder, oldest first: sequence, time, command, number of changes, state; a
// journal that cannot be read is listed with its reason.
std::string HistoryText(JournalStore& store);
Json::Value HistoryJson(JournalStore& store);

}  // namespace journal
}  // namespace QV
