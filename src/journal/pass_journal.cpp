#include "journal/pass_journal.h"

#include <algorithm>

#include "driver/pass_plan.h"
#include "items/net_fix_item.h"
#include "journal/journal_run.h"
#include "linkmend/linkmend.h"

namespace QV {
namespace journal {

PassJournal::PassJournal(JournalStore& store, std::string command, driver::RecordObserver* next)
    : store_(store), command_(std::move(command)), next_(next) {}

void PassJournal::OnRecord(const report::RecordCopy& record, uint32_t now) {
  if (next_ != nullptr) next_->OnRecord(record, now);
}

// One command is one run of the journal, however many repairing passes it makes (fix may make
// two rounds): the places are read before its first repairing pass, and the run is completed
// again after each repairing pass with every writer so far, so undo puts back the whole command.
void PassJournal::OnPassStarting(int32_t mode) {
  if (next_ != nullptr) next_->OnPassStarting(mode);
  journaling_ = false;
  if (!driver::Repairs(mode)) return;
  if (!begun_) {
    std::string error;
    if (!BeginRun(store_, command_, &open_, &error)) {
      errors_.push_back(error);
      return;
    }
    begun_ = true;
    runs_.push_back(open_);
  }
  journaling_ = true;
}

void PassJournal::OnPassDone(const report::PassRun& pass) {
  if (journaling_) {
    journaling_ = false;
    for (std::int32_t writer : PassWriters(pass)) {
      if (std::find(writers_.begin(), writers_.end(), writer) == writers_.end()) writers_.push_back(writer);
    }
    // Completed from the places as read before the first pass, so a second round's changes are
    // measured against the machine the command started from.
    JournalEntry completed = open_;
    std::string error;
    if (!CompleteRun(store_, writers_, &completed, &error)) errors_.push_back(error);
    runs_.back() = std::move(completed);
  }
  if (next_ != nullptr) next_->OnPassDone(pass);
}

std::vector<std::int32_t> PassWriters(const report::PassRun& pass) {
  std::vector<std::int32_t> writers;
  if (pass.mode == kModeStrongRepair) return {kStrongRepairWriter};
  if (pass.mode == kModeRepairAll) {
    for (std::int32_t id = 0; id < kNetFixItemCount; ++id) writers.push_back(id);
    return writers;
  }
  for (const report::RecordCopy& record : pass.records) {
    const std::int32_t id = record.result.itemId;
    if (record.result.kind == kKindRepair && id >= 0 && id < kNetFixItemCount &&
        std::find(writers.begin(), writers.end(), id) == writers.end()) {
      writers.push_back(id);
    }
  }
  return writers;
}

}  // namespace journal
}  // namespace QV
