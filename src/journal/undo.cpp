/*
 * Plans and applies the undo of the newest run that is not yet undone. PlanUndo walks the store's
 * sequences from the newest and loads the first entry not marked undone. It sorts each recorded
 * place by comparing what it holds now with the run's before and after states. ApplyUndo writes
 * back only the places planned for restore, reads each one again to confirm, and marks the entry
 * undone only when none failed. The plan carries the loaded entry, and each step's record index
 * points into that entry.
 */
#include "journal/undo.h"

#include "journal/change_summary.h"
#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

// What putting before back over now means, in the words of a change.
std::string RestoreSummary(const JournalEntry& entry, const PlaceRecord& record, const PlaceState& now) {
  const Place& place = record.place;
  // Hosts file summaries name when the copy was taken and, when both versions exist, the lines
  // CommentedOutLines returns, instead of a DescribeChanges wording.
  if (place.kind == PlaceKind::kFile) {
    std::string summary = "hosts file: the copy taken " + entry.time + " put back";
    if (now.present && record.before.present) {
      const std::vector<std::string> lines = CommentedOutLines(record.before.bytes, now.bytes);
      // For lines {"a","b"} the summary ends ", active again: a, b".
      for (std::size_t i = 0; i < lines.size(); ++i) summary += (i == 0 ? ", active again: " : ", ") + lines[i];
    }
    return summary;
  }
  // Other kinds are described through a reversed entry whose one record goes from now to before,
  // so the restore reads as a forward change; when no change is described, the place's name stands
  // alone.
  JournalEntry reversed;
  reversed.writers = entry.writers;
  reversed.places.push_back(PlaceRecord{place, now, record.before});
  const std::vector<Change> changes = DescribeChanges(reversed);
  return changes.empty() ? WideToUtf8(place.Name()) : changes.front().summary;
}

}  // namespace

PlanOutcome PlanUndo(JournalStore& store, UndoPlan* plan, std::string* message) {
  const std::vector<std::uint32_t> sequences = store.Sequences();
  // Newest first, and the loop ends at the first entry not undone, so each undo takes one run and
  // a second undo reaches the run before it.
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
    JournalEntry entry;
    // Any entry that fails to load refuses the whole plan, even an already-undone one or one older
    // runs could get past; the store's message is passed on.
    if (!store.Load(*it, &entry, message)) return PlanOutcome::kRefused;
    if (entry.state == RunState::kUndone) continue;
    // The plan is filled only once an entry is chosen, and steps left from an earlier call are
    // cleared.
    plan->journalPath = store.EntryPath(*it);
    plan->steps.clear();
    for (std::size_t i = 0; i < entry.places.size(); ++i) {
      const PlaceRecord& record = entry.places[i];
      const PlaceState now = ReadPlace(record.place);
      UndoStep step;
      step.record = i;
      step.place = WideToUtf8(record.place.Name());
      // Already back is tested first, so a place holding its before state is never a conflict,
      // whatever the run left there.
      if (SameContent(now, record.before)) {
        step.action = UndoAction::kAlreadyBack;
        step.summary = step.place + ": holds what it held before the run";
      } else if (!record.before.readable || !now.readable) {
        step.action = UndoAction::kConflict;
        step.summary = step.place + ": could not be read " + (record.before.readable ? "now" : "before the run") +
                       "; left alone";
      } else if (!record.after || SameContent(now, *record.after)) {
        // A run that ended before its journal was completed left what the place holds now.
        step.action = UndoAction::kRestore;
        step.summary = RestoreSummary(entry, record, now);
      } else {
        step.action = UndoAction::kConflict;
        step.summary = step.place + ": changed since the run (now " + FormatState(record.place, now) +
                       "); left alone";
      }
      plan->steps.push_back(step);
    }
    // The places vector moves with the entry, so the steps' record indexes still point at the
    // right records.
    plan->entry = std::move(entry);
    return PlanOutcome::kReady;
  }
  *message = "nothing to undo: no run in " + WideToUtf8(store.folder()) + " that is not undone";
  return PlanOutcome::kNothingToUndo;
}

// Conflicts are collected, already-back places are skipped, and each restore must pass three
// checks in order: the place is still declared, the write succeeds, and a fresh read equals
// before. Any failed check puts the place in failed.
UndoResult ApplyUndo(JournalStore& store, UndoPlan* plan) {
  UndoResult result;
  JournalEntry& entry = plan->entry;
  for (const UndoStep& step : plan->steps) {
    const PlaceRecord& record = entry.places[step.record];
    if (step.action == UndoAction::kConflict) {
      result.conflicts.push_back(step.summary);
      continue;
    }
    if (step.action != UndoAction::kRestore) continue;
    // The journal was checked against the declared places when it was read; checked again here,
    // right before the write.
    if (!IsDeclared(record.place) || !WritePlace(record.place, record.before) ||
        !SameContent(ReadPlace(record.place), record.before)) {
      result.failed.push_back(step.place);
      continue;
    }
    result.restored.push_back(step.summary);
  }
  // On any failure the entry stays as it was on disk, so the next PlanUndo picks the same run, and
  // the places already restored then show as already back.
  if (!result.failed.empty()) {
    // The run stays to be undone: a second undo puts back what this one could not.
    result.journalError = "the run stays to be undone: " + std::to_string(result.failed.size()) +
                          " place(s) could not be put back";
    return result;
  }
  entry.state = RunState::kUndone;
  // The conflicts are stored with the entry, so its journal records what the undo left alone.
  entry.conflicts = result.conflicts;
  // A save failure is reported in journalError, but the places already written stay restored.
  if (!store.Save(entry, &result.journalError)) {
    result.journalError = "the run was not marked undone: " + result.journalError;
  }
  return result;
}

}  // namespace journal
}  // namespace QV
