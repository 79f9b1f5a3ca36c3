// The operator's items and queues: what a check pass finds and a repair pass works through.
#pragma once

#include <cstdint>
#include <deque>

#include "items/item_table.h"
#include "linkmend/linkmend_data.h"

namespace QV {

// The two blocks of one progress record.
struct Record {
  ResultInfo result;
  ProgressInfo progress;
};

class QVNetFixItemSet {
 public:
  QVNetFixItemSet();
  ~QVNetFixItemSet();
  QVNetFixItemSet(const QVNetFixItemSet&) = delete;
  QVNetFixItemSet& operator=(const QVNetFixItemSet&) = delete;

  // Clears flags, counters and queues and queues items 0..6 for checking. Items and their
  // stored fault words stay.
  void ResetQueues();

  // Checks the item at the front of the check queue (taking at least one second) and builds its
  // finished record. False when nothing is queued.
  bool CheckNext(Record* record);
  // Repairs the fault at the front of the problem queue (taking at least one second) and builds
  // its finished record. False when nothing is queued.
  bool RepairNext(Record* record);
  // Moves the faults whose repair failed last time in front of the problem queue.
  void RequeueFailedRepairs();

  // Percent of a record as the pass stands now.
  std::int32_t CalcPercent(const ResultInfo& result) const;
  std::int32_t RepairPaceNow() const;

  ItemSlots& slots() { return slots_; }
  std::uint32_t passFlags = 0;
  std::int32_t failedCount = 0;
  std::deque<ResultInfo> problemQueue;
  std::deque<ResultInfo> retryQueue;
  std::deque<std::int32_t> checkQueue;

 private:
  ItemSlots slots_;
};

// Sleeps until at least minimumMs have passed since startTick, in 32-bit tick arithmetic.
void WaitAtLeast(std::uint32_t startTick, std::uint32_t minimumMs);

}  // namespace QV
