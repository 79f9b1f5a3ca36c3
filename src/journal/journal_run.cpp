/*
 * Wraps one repairing pass in a journal entry. BeginRun reads every declared place and saves the
 * run as pending. CompleteRun, called with the same entry after the pass, reads the places again
 * and keeps only those whose content changed. It then adds what undo cannot reverse and saves the
 * run as completed under the same sequence number.
 */
#include "journal/journal_run.h"

#include <algorithm>
#include <cstdio>

#include "os/machine.h"
#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

std::string LocalTimeText() {
  os::LocalTime time;
  os::CurrentMachine().process().GetLocalTime(&time);
  char text[64];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  return text;
}

bool Ran(const std::vector<std::int32_t>& writers, std::int32_t writer) {
  return std::find(writers.begin(), writers.end(), writer) != writers.end();
}

}  // namespace

bool BeginRun(JournalStore& store, const std::string& command, JournalEntry* entry, std::string* error) {
  JournalEntry run;
  run.command = command;
  run.time = LocalTimeText();
  run.state = RunState::kPending;
  // Places are read before the folder is made or any file is written, so the before states
  // describe the machine as the command found it.
  for (const Place& place : ExpandDeclaredPlaces()) run.places.push_back(PlaceRecord{place, ReadPlace(place), {}});
  if (!store.EnsureFolder()) {
    *error = "cannot create the journal folder " + WideToUtf8(store.folder());
    return false;
  }
  const std::vector<std::uint32_t> sequences = store.Sequences();
  // The new run is one past the highest number in the folder: with runs 4 to 23 present it gets
  // 24, and an empty folder starts at 1.
  run.sequence = sequences.empty() ? 1 : sequences.back() + 1;
  if (!store.Save(run, error)) return false;
  // Pruning after the save counts the new run among the kept ones. The caller's entry is filled
  // only when the save succeeded.
  store.Prune();
  *entry = std::move(run);
  return true;
}

bool CompleteRun(JournalStore& store, const std::vector<std::int32_t>& writers, JournalEntry* entry,
                 std::string* error) {
  entry->writers = writers;
  std::vector<std::wstring> known;
  // Names are taken before the loop because the records are moved out of entry->places below.
  for (const PlaceRecord& record : entry->places) known.push_back(record.place.Name());
  std::vector<PlaceRecord> changed;
  for (PlaceRecord& record : entry->places) {
    record.after = ReadPlace(record.place);
    // A start counts as lasting rather than as a change, because SameContent does not compare the
    // running state.
    const bool serviceStarted = record.place.kind == PlaceKind::kService && record.after->present &&
                                record.before.serviceState == os::kServiceStopped &&
                                record.after->serviceState != os::kServiceStopped;
    if (serviceStarted) {
      entry->lasting.push_back("the " + WideToUtf8(record.place.service) + " service was started");
    }
    if (!SameContent(record.before, *record.after)) changed.push_back(std::move(record));
  }
  // Places that joined the machine during the pass (a key a repair created) were not read before;
  // they count as absent then.
  for (const Place& place : ExpandDeclaredPlaces()) {
    if (std::find(known.begin(), known.end(), place.Name()) != known.end()) continue;
    PlaceRecord record{place, PlaceState(), ReadPlace(place)};
    if (!SameContent(record.before, *record.after)) changed.push_back(std::move(record));
  }
  entry->places = std::move(changed);
  // The declared effects of writers that ran are added once each, and text already present is not
  // repeated.
  for (const LastingEffect& effect : DeclaredLastingEffects()) {
    if (Ran(writers, effect.writer) &&
        std::find(entry->lasting.begin(), entry->lasting.end(), effect.what) == entry->lasting.end()) {
      entry->lasting.push_back(effect.what);
    }
  }
  entry->state = RunState::kCompleted;
  // The completed run replaces the pending file of the same sequence.
  return store.Save(*entry, error);
}

}  // namespace journal
}  // namespace QV
