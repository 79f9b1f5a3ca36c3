/*
 * Turns journal entries, undo plans and undo results into the text and JSON that the commands
 * print. Change listings come from DescribeChanges for each entry, and the lasting effects of all
 * runs are gathered and shown after them. The history views load every sequence the store lists. A
 * run that fails to load is kept as its error instead of being dropped, and each loaded run's
 * changes are counted by describing them again.
 */
#include "journal/journal_report.h"

#include <cstdio>

#include "journal/change_summary.h"
#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

std::string RunTitle(const JournalEntry& entry) {
  char sequence[16];
  // Uses six zero-padded digits, so sequence 3 of a fix gives "run 000003 (fix, ...)" with the run
  // time at the end.
  std::snprintf(sequence, sizeof(sequence), "%06u", static_cast<unsigned>(entry.sequence));
  return std::string("run ") + sequence + " (" + entry.command + ", " + entry.time + ")";
}

// Recomputes the full change list only to count it.
std::size_t ChangeCount(const JournalEntry& entry) { return DescribeChanges(entry).size(); }

// One row of the history; read tells whether entry holds the loaded run or error holds why it
// could not be loaded.
struct Listed {
  std::uint32_t sequence;
  bool read;
  JournalEntry entry;
  std::string error;
};

std::vector<Listed> ListRuns(JournalStore& store) {
  std::vector<Listed> runs;
  for (std::uint32_t sequence : store.Sequences()) {
    // Every listed sequence gives one row, loaded or not, in the order the store returns them.
    Listed listed{sequence, false, JournalEntry(), std::string()};
    listed.read = store.Load(sequence, &listed.entry, &listed.error);
    runs.push_back(std::move(listed));
  }
  return runs;
}

const char* StateWords(RunState state) {
  switch (state) {
    case RunState::kPending:
      return "did not finish";
    case RunState::kCompleted:
      return "not undone";
    case RunState::kUndone:
      return "undone";
  }
  return "";
}

}  // namespace

std::string ChangesText(const JournalStore& store, const std::vector<JournalEntry>& runs) {
  // No runs give empty text, without the undo hint at the end.
  if (runs.empty()) return std::string();
  std::string text;
  std::vector<std::string> lasting;
  for (const JournalEntry& entry : runs) {
    const std::vector<Change> changes = DescribeChanges(entry);
    text += "Changes of " + RunTitle(entry) + ", journal " + WideToUtf8(store.EntryPath(entry.sequence)) + ":\n";
    if (changes.empty()) text += "  none\n";
    for (const Change& change : changes) text += "  " + change.summary + "\n";
    // Lasting effects of all runs are held back and printed once, after every run's changes.
    for (const std::string& effect : entry.lasting) lasting.push_back(effect);
  }
  if (!lasting.empty()) {
    text += "Cannot be undone:\n";
    for (const std::string& effect : lasting) text += "  " + effect + "\n";
  }
  text += "\"linkmend.exe undo\" puts back what the latest run changed.\n";
  return text;
}

Json::Value ChangesJson(const std::vector<JournalEntry>& runs) {
  Json::Value list(Json::arrayValue);
  for (const JournalEntry& entry : runs) {
    for (const Change& change : DescribeChanges(entry)) {
      Json::Value json(Json::objectValue);
      json["item"] = change.item;
      json["place"] = change.place;
      json["kind"] = change.kind;
      json["before"] = change.before;
      json["after"] = change.after;
      json["summary"] = change.summary;
      list.append(json);
    }
  }
  return list;
}

Json::Value LastingJson(const std::vector<JournalEntry>& runs) {
  Json::Value list(Json::arrayValue);
  for (const JournalEntry& entry : runs) {
    for (const std::string& effect : entry.lasting) list.append(effect);
  }
  return list;
}

std::string UndoPlanText(const UndoPlan& plan) {
  std::string text = "Undo of " + RunTitle(plan.entry) + ", journal " + WideToUtf8(plan.journalPath) + ":\n";
  // Noted because a pending run recorded no after states.
  if (plan.entry.state == RunState::kPending) {
    text += "  (the run did not finish: every place that differs from before it is put back)\n";
  }
  // An empty plan still gets a line, so the header is never left alone.
  if (plan.steps.empty()) text += "  the run changed nothing\n";
  for (const UndoStep& step : plan.steps) {
    switch (step.action) {
      case UndoAction::kRestore:
        text += "  put back: " + step.summary + "\n";
        break;
      // Places already as before are named by place only, with no summary.
      case UndoAction::kAlreadyBack:
        text += "  already as before: " + step.place + "\n";
        break;
      case UndoAction::kConflict:
        text += "  conflict: " + step.summary + "\n";
        break;
    }
  }
  if (!plan.entry.lasting.empty()) {
    text += "Cannot be undone:\n";
    for (const std::string& effect : plan.entry.lasting) text += "  " + effect + "\n";
  }
  return text;
}

std::string UndoResultText(const UndoResult& result) {
  // The counts are the sizes of the three lists. Only failed places are then named one by one, and
  // a journal error, if any, follows on its own line.
  std::string text = "Undo: " + std::to_string(result.restored.size()) + " put back, " +
                     std::to_string(result.conflicts.size()) + " conflict(s), " + std::to_string(result.failed.size()) +
                     " failed.\n";
  for (const std::string& place : result.failed) text += "  could not be put back: " + place + "\n";
  if (!result.journalError.empty()) text += "  " + result.journalError + "\n";
  return text;
}

Json::Value UndoJson(const UndoPlan& plan, const UndoResult& result) {
  Json::Value json(Json::objectValue);
  json["journal"] = WideToUtf8(plan.journalPath);
  json["run"] = plan.entry.sequence;
  json["run_command"] = plan.entry.command;
  json["run_time"] = plan.entry.time;
  json["run_state"] = RunStateName(plan.entry.state);
  const auto list = [](const std::vector<std::string>& texts) {
    Json::Value array(Json::arrayValue);
    for (const std::string& text : texts) array.append(text);
    return array;
  };
  json["restored"] = list(result.restored);
  json["conflicts"] = list(result.conflicts);
  json["failed"] = list(result.failed);
  json["not_undoable"] = list(plan.entry.lasting);
  // The key appears only when there is an error, so a reader must treat its absence as no error.
  if (!result.journalError.empty()) json["journal_error"] = result.journalError;
  return json;
}

std::string HistoryText(JournalStore& store) {
  const std::vector<Listed> runs = ListRuns(store);
  std::string text = "Journal " + WideToUtf8(store.folder()) + ":\n";
  if (runs.empty()) text += "  no runs\n";
  for (const Listed& run : runs) {
    // A run that failed to load shows only its error, which already names the journal file.
    if (!run.read) {
      text += "  " + run.error + "\n";
      continue;
    }
    const std::size_t changes = ChangeCount(run.entry);
    char sequence[16];
    std::snprintf(sequence, sizeof(sequence), "%06u", static_cast<unsigned>(run.sequence));
    text += std::string("  ") + sequence + "  " + run.entry.time + "  " + run.entry.command + "  " +
            std::to_string(changes) + (changes == 1 ? " change  " : " changes  ") + StateWords(run.entry.state) + "\n";
  }
  return text;
}

Json::Value HistoryJson(JournalStore& store) {
  Json::Value json(Json::objectValue);
  json["journal"] = WideToUtf8(store.folder());
  json["runs"] = Json::Value(Json::arrayValue);
  for (const Listed& run : ListRuns(store)) {
    Json::Value entry(Json::objectValue);
    entry["sequence"] = run.sequence;
    // Unread runs carry only the sequence and error, so a reader must check for error before
    // expecting the other fields.
    if (!run.read) {
      entry["error"] = run.error;
    } else {
      entry["time"] = run.entry.time;
      entry["command"] = run.entry.command;
      entry["changes"] = static_cast<Json::UInt64>(ChangeCount(run.entry));
      entry["state"] = RunStateName(run.entry.state);
    }
    json["runs"].append(entry);
  }
  return json;
}

}  // namespace journal
}  // namespace QV
