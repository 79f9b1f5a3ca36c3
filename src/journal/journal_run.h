// The journal around one repairing pass: every declared place read before the pass and written
// down as a pending run, read again after it, and the run completed with the places that changed
// and what cannot be undone. A run that ends between the two still leaves its pending journal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "journal/journal_store.h"

namespace QV {
namespace journal {

// Reads every place and saves the run as pending under the next sequence number, then keeps only
// the latest runs. False with a message naming the file when the journal cannot be written.
bool BeginRun(JournalStore& store, const std::string& command, JournalEntry* entry, std::string* error);

// writers: the items (and kStrongRepairWriter) whose repair ran in the pass.
bool CompleteRun(JournalStore& store, const std::vector<std::int32_t>& writers, JournalEntry* entry,
                 std::string* error);

}  // namespace journal
}  // namespace QV
