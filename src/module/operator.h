// The worker behind the module object: runs one pass each time its thread is started.
#pragma once

#include <atomic>
#include <cstdint>

#include "linkmend/linkmend.h"
#include "module/net_fix_item_set.h"
#include "module/thread.h"

namespace QV {

class QVLinkmendOperater final : public QVThreadBase, private QVNonCopyable {
 public:
  QVLinkmendOperater() = default;
  ~QVLinkmendOperater();

  void Run() override;

  // Plain fields written by host threads and read by the worker; relaxed atomics of the same
  // size, so a write becomes visible at the worker's next test.
  void SetStopFlag(bool stop) { stopFlag_.store(stop, std::memory_order_relaxed); }
  bool StopFlag() const { return stopFlag_.load(std::memory_order_relaxed); }
  void SetMode(std::int32_t mode) { mode_.store(mode, std::memory_order_relaxed); }
  std::int32_t Mode() const { return mode_.load(std::memory_order_relaxed); }
  void SetCallback(ILinkmendCallback* callback) { callback_.store(callback, std::memory_order_relaxed); }
  ILinkmendCallback* Callback() const { return callback_.load(std::memory_order_relaxed); }

  // True on the worker thread of this operator.
  bool OnWorkerThread() const;
  // Called when the owner's last reference was dropped on the worker thread itself: the owner is
  // destroyed (with this operator) once Run has returned.
  void DestroyOwnerAfterRun(void (*destroy)(void* owner), void* owner);
  // Blocks until no code of this operator's worker runs any more; returns at once on the worker.
  void WaitForWorker();
  // True once the owner's last reference is gone.
  bool OwnerReleased() const { return ownerReleased_.load(std::memory_order_relaxed); }

  // For tests: the items and queues.
  QVNetFixItemSet& itemSet() { return itemSet_; }

 private:
  void CheckPass();
  void RepairPass();
  void RepairAll(Record* record);
  void StrongRepairPass();
  // Hands one new record to the callback; the host owns it from then on.
  void Send(const ResultInfo& result, const ProgressInfo& progress);
  void SendStopRecord(std::int32_t kind, std::int32_t extra);
  // Whether the pass ends at this item boundary: the host's stop flag, or an owner that went away
  // before the pass sent its last record. A pass that has sent its last record is complete; the
  // owner's final release only waits for it to leave.
  bool StopRequested() const;
  // Stops a pass that has not yet sent its last record, once nobody holds the owner any more.
  void MarkOwnerReleased() { ownerReleased_.store(true, std::memory_order_relaxed); }

  std::atomic<bool> stopFlag_{false};
  std::atomic<std::int32_t> mode_{-1};
  std::atomic<ILinkmendCallback*> callback_{nullptr};
  std::atomic<bool> ownerReleased_{false};
  // Worker only: the current pass has handed over its record marked last.
  bool lastRecordSent_ = false;
  QVNetFixItemSet itemSet_;
  void (*destroyOwner_)(void* owner) = nullptr;
  void* owner_ = nullptr;
};

}  // namespace QV
