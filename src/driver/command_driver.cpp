/*
 * Runs a command's passes through one module. CommandDriver serves both as the module's callback
 * and as the driver of the passes. Run asks NextPass for each step, and RunPass points pass_ at
 * the new PassRun under lock_, arms the waiting, then starts the pass and blocks. OnProgress runs
 * on the worker thread and appends records until one ends the pass, then signals. lock_ guards
 * pass_, passEnded_ and endTick_ against both threads.
 */
#include "driver/command_driver.h"

#include "driver/pass_plan.h"

namespace QV {
namespace driver {

CommandDriver::CommandDriver(PassWaiting& waiting, RecordObserver* observer)
    : waiting_(waiting), observer_(observer) {}

void CommandDriver::OnProgress(QVLinkmendData* data) {
  if (data == nullptr) return;
  const report::RecordCopy record = report::CopyRecord(*data);
  // The reference is released before the lock check, so records that arrive outside a pass are
  // freed too.
  data->Release();  // the one reference the module handed over; the copy is all we keep

  std::lock_guard<std::mutex> hold(lock_);
  // Records after the ending record are dropped, so a pass holds nothing past its end.
  if (pass_ == nullptr || passEnded_) return;
  pass_->records.push_back(record);
  const uint32_t now = waiting_.Now();
  if (observer_ != nullptr) observer_->OnRecord(record, now);
  if (EndsPass(record)) {
    passEnded_ = true;
    // The end tick is kept so that elapsed time stops at the final record, not when the driving
    // thread wakes.
    endTick_ = now;
    waiting_.Signal();
  }
}

void CommandDriver::Run(const CommandRequest& request, ILinkmendModule* module, report::Run* run) {
  run->command = CommandTitle(request);
  std::vector<report::PassRun> done;
  PassStep step;
  while (NextPass(request, done, &step)) {
    // The new pass enters done before it runs, so the next NextPass call sees it.
    done.emplace_back();
    if (observer_ != nullptr) observer_->OnPassStarting(step.mode);
    RunPass(module, step.mode, &done.back());
    if (observer_ != nullptr) observer_->OnPassDone(done.back());
  }
  run->passes.insert(run->passes.end(), done.begin(), done.end());
}

// No Stop after a refused Start: a stop requested before the previous worker has left its pass
// would add a stop record.
bool CommandDriver::StartPass(ILinkmendModule* module, int32_t mode) {
  for (;;) {
    // Each refusal waits and retries until WaitBeforeRetry gives up.
    if (module->Start(mode)) return true;
    if (!waiting_.WaitBeforeRetry()) return false;
  }
}

void CommandDriver::RunPass(ILinkmendModule* module, int32_t mode, report::PassRun* pass) {
  pass->mode = mode;
  pass->records.clear();
  pass->complete = true;
  {
    std::lock_guard<std::mutex> hold(lock_);
    pass_ = pass;
    passEnded_ = false;
  }
  waiting_.Arm();
  const uint32_t start = waiting_.Now();
  const bool started = StartPass(module, mode);
  // A pass that never started or whose end was not awaited is marked incomplete.
  if (!started || !waiting_.WaitForEnd()) pass->complete = false;
  std::lock_guard<std::mutex> hold(lock_);
  // Without an end record, elapsed time runs to now.
  const uint32_t end = passEnded_ ? endTick_ : waiting_.Now();
  pass->elapsedMs = end - start;
  // Clearing pass_ keeps later records off this PassRun, which a later emplace_back may move.
  pass_ = nullptr;
}

}  // namespace driver
}  // namespace QV
