// Runs a command's passes on one module object, as a host does: Start(mode) for each pass of the
// plan, every record copied into the run and released as it arrives on the module's worker thread,
// and a wait for each pass's final record. The program supplies only its way of waiting and its
// clock (PassWaiting), and may watch the records as they come (RecordObserver).
#pragma once

#include <cstdint>
#include <mutex>

#include "driver/command.h"
#include "linkmend/linkmend.h"
#include "report/run_record.h"

namespace QV {
namespace driver {

// How a program waits for a pass: a Win32 event in linkmend.exe, an event of the simulated
// machine on its virtual clock in linkmend-sim.
class PassWaiting {
 public:
  // The program's tick count in milliseconds.
  virtual uint32_t Now() = 0;
  // Before a pass is started: its end has not been seen.
  virtual void Arm() = 0;
  // On the module's worker thread, with the record that ends the pass.
  virtual void Signal() = 0;
  // Blocks until Signal; false when the program gave up waiting.
  virtual bool WaitForEnd() = 0;
  // Start refused the pass: the worker of the previous pass may still be on its way out. Waits a
  // little and answers whether to try again (false gives the pass up). Arm restarts the count.
  virtual bool WaitBeforeRetry() = 0;

 protected:
  ~PassWaiting() = default;
};

// Sees each record as it is collected (on the worker thread, in order) and each pass when it is
// over (on the driving thread).
class RecordObserver {
 public:
  virtual void OnRecord(const report::RecordCopy& record, uint32_t now) = 0;
  virtual void OnPassDone(const report::PassRun& pass) = 0;
  // Before a pass of mode is started (on the driving thread).
  virtual void OnPassStarting(int32_t mode) { static_cast<void>(mode); }

 protected:
  ~RecordObserver() = default;
};

class CommandDriver final : public ILinkmendCallback {
 public:
  // observer may be null.
  CommandDriver(PassWaiting& waiting, RecordObserver* observer);
  CommandDriver(const CommandDriver&) = delete;
  CommandDriver& operator=(const CommandDriver&) = delete;

  // Copies the record into the pass being run and releases it there, once. Records that arrive
  // while no pass is being run are released unread.
  void OnProgress(QVLinkmendData* data) override;

  // Runs the command's passes on module (already initialised, with this driver as its callback)
  // and appends them to run; run->command gets the command's title.
  void Run(const CommandRequest& request, ILinkmendModule* module, report::Run* run);

 private:
  void RunPass(ILinkmendModule* module, int32_t mode, report::PassRun* pass);
  bool StartPass(ILinkmendModule* module, int32_t mode);

  PassWaiting& waiting_;
  RecordObserver* const observer_;
  std::mutex lock_;
  report::PassRun* pass_ = nullptr;
  bool passEnded_ = false;
  uint32_t endTick_ = 0;
};

}  // namespace driver
}  // namespace QV
