// The host's callback: records what each progress record carried and gives the record back.
#pragma once

#include "kernel32.h"
#include "linkmend/linkmend.h"

// What one record held when it arrived, and what its reference count did in the host's hands.
struct RecordSeen {
  QV::ProgressInfo progress;
  QV::ResultInfo result;
  int32_t countOnArrival;    // the module hands over exactly one reference
  int32_t countAfterAddRef;  // a host that keeps a record adds a reference of its own...
  int32_t countAfterRelease; // ...and drops it again
  int32_t countAfterFinal;   // the host's final Release: 0, the record is freed by the module
  DWORD threadId;            // the thread OnProgress ran on
};

// The module calls OnProgress on its worker thread, one record at a time, and the pass waits for
// it to return. The host thread waits for the record marked last, then calls Stop, so the worker
// has ended before it reads what was recorded.
class PassRecorder : public QV::ILinkmendCallback {
 public:
  static const int kCapacity = 32;

  PassRecorder();
  ~PassRecorder();

  // Forgets the records of an earlier pass; call before Start.
  void Begin();
  // True when the record marked last arrived within the time given.
  bool WaitForLast(DWORD milliseconds);

  void OnProgress(QV::QVLinkmendData* data) override;

  int count() const { return count_; }  // records received, also beyond kCapacity
  const RecordSeen& record(int index) const { return records_[index]; }
  bool overlapped() const { return overlapped_; }  // OnProgress entered while it ran

 private:
  HANDLE lastArrived_;
  volatile long inside_;
  bool overlapped_;
  int count_;
  RecordSeen records_[kCapacity];
};
