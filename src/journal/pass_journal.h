// The journal around the repairing passes of a command: before the first one every declared place
// is read and the run written down as pending, after each one the run is completed with what
// changed since the command began. It
// watches the passes as the command driver runs them and hands the records on to another observer.
#pragma once

#include <string>
#include <vector>

#include "driver/command_driver.h"
#include "journal/journal_entry.h"
#include "journal/journal_store.h"

namespace QV {
namespace journal {

class PassJournal final : public driver::RecordObserver {
 public:
  // next may be null; command names the runs ("fix", "strong", ...).
  PassJournal(JournalStore& store, std::string command, driver::RecordObserver* next);

  void OnRecord(const report::RecordCopy& record, uint32_t now) override;
  void OnPassDone(const report::PassRun& pass) override;
  void OnPassStarting(int32_t mode) override;

  // The run this command journaled (one at most), completed or not.
  const std::vector<JournalEntry>& runs() const { return runs_; }
  // Why a run could not be journaled, one message per failure, each naming the file or folder.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  JournalStore& store_;
  std::string command_;
  driver::RecordObserver* next_;
  std::vector<JournalEntry> runs_;
  std::vector<std::string> errors_;
  JournalEntry open_;                 // the run as begun: every place as read before the first pass
  std::vector<std::int32_t> writers_;  // the writers of every repairing pass so far
  bool begun_ = false;
  bool journaling_ = false;
};

// The items (and the strong repair) whose repair a pass ran: every item of a repair-all pass,
// the strong repair for its pass, the items a repair pass reported.
std::vector<std::int32_t> PassWriters(const report::PassRun& pass);

}  // namespace journal
}  // namespace QV
