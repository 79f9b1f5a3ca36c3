// One repairing run's journal: what every place held before the pass and, once the pass is over,
// after it; the file format (JSON, with file places' bytes in files beside it) and its checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/place_state.h"
#include "journal/places.h"

namespace QV {
namespace journal {

constexpr int kJournalFormatVersion = 1;
constexpr const char* kJournalFormatName = "linkmend journal";

enum class RunState { kPending, kCompleted, kUndone };

struct PlaceRecord {
  Place place;
  PlaceState before;
  std::optional<PlaceState> after;  // nullopt while the run is pending
};

struct JournalEntry {
  std::uint32_t sequence = 0;  // numbers the runs in order
  std::string time;            // "2026-12-13 10:45:12" local time
  std::string command;         // "fix", "repair", "repair-all", "strong"
  RunState state = RunState::kPending;
  std::vector<std::int32_t> writers;  // the items (and the strong repair) whose repair ran
  std::vector<PlaceRecord> places;
  std::vector<std::string> lasting;    // what the run did that cannot be undone
  std::vector<std::string> conflicts;  // places an undo left alone, by name
};

const char* RunStateName(RunState state);

// The JSON text of entry; the bytes of each present file place go to the files that copyName
// names (relative to the journal's folder) for (place index, "before" or "after").
std::string FormatEntry(const JournalEntry& entry, std::vector<std::pair<std::string, std::string>>* copies);
std::string CopyName(std::uint32_t sequence, std::size_t index, const char* when);

// Reads a journal's JSON. readCopy gives the bytes of a copy beside it (false: missing or
// unreadable). False with a reason when the text is not a complete journal of this format
// version, a copy is missing or a place is not one the item folders declare.
using CopyReader = bool (*)(void* context, const std::string& name, std::string* bytes);
bool ParseEntry(const std::string& text, CopyReader readCopy, void* context, JournalEntry* entry, std::string* reason);

}  // namespace journal
}  // namespace QV
