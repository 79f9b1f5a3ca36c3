/*
 * Collects what the module's progress callback delivers during one pass. Each OnProgress call
 * copies the record's fields, thread and reference counts, drops the host's reference, stores the
 * copy and prints it. Begin clears the event that the last record sets, and the host thread waits
 * on that event.
 */
#include "pass_recorder.h"

#include <intrin.h>

#include "console.h"

// The event resets only manually and starts unsignalled, so a last record that arrives before
// WaitForLast still ends the wait, until Begin clears it.
PassRecorder::PassRecorder()
    : lastArrived_(CreateEventW(nullptr, 1, 0, nullptr)), inside_(0), overlapped_(false), count_(0) {}

PassRecorder::~PassRecorder() {
  if (lastArrived_ != nullptr) CloseHandle(lastArrived_);
}

void PassRecorder::Begin() {
  count_ = 0;
  overlapped_ = false;
  ResetEvent(lastArrived_);
}

bool PassRecorder::WaitForLast(DWORD milliseconds) {
  return lastArrived_ != nullptr && WaitForSingleObject(lastArrived_, milliseconds) == kWaitObject0;
}

void PassRecorder::OnProgress(QV::QVLinkmendData* data) {
  // The exchange returns the earlier flag: 1 means another call is still inside.
  if (_InterlockedExchange(&inside_, 1) != 0) overlapped_ = true;

  RecordSeen seen;
  seen.progress = data->progress;
  seen.result = data->result;
  seen.threadId = GetCurrentThreadId();
  seen.countOnArrival = data->GetRefCount();
  seen.countAfterAddRef = data->AddRef();
  // With one reference handed over, the counts run 1, then 2, then 1, then 0 at the final release.
  seen.countAfterRelease = data->Release();
  // The reference the module handed over is the host's to release; at 0 the record's DeleteThis,
  // code of the module, frees it. The record must not be touched after this.
  seen.countAfterFinal = data->Release();

  // Only the first kCapacity records are kept, but count_ keeps rising, so a larger count shows
  // that records were dropped.
  if (count_ < kCapacity) records_[count_] = seen;
  ++count_;

  Line()
      .Text("record kind=").Number(seen.result.kind)
      .Text(" state=").Number(seen.result.state)
      .Text(" item=").Number(seen.result.itemId)
      .Text(" code=").Hex(static_cast<uint32_t>(seen.result.code))
      .Text(" tally=").Number(seen.result.tally)
      .Text(" percent=").Number(seen.progress.percent)
      .Text(" last=").Number(seen.progress.last ? 1 : 0)
      .Print();

  _InterlockedExchange(&inside_, 0);
  if (seen.progress.last) SetEvent(lastArrived_);
}
