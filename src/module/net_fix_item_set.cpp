/*
 * Runs the items one at a time for the operator's check and repair passes and builds each finished
 * record. ResetQueues queues every item id for checking. CheckNext takes the front id and moves
 * any fault found onto problemQueue. RepairNext takes the front fault and puts a failed repair on
 * retryQueue, which RequeueFailedRepairs moves back to the front before the next repair pass.
 * passFlags keeps restart results across repair passes until the next ResetQueues, and every check
 * or repair is padded to at least one second.
 */
#include "module/net_fix_item_set.h"

#include "module/progress_rules.h"
#include "os/machine.h"

namespace QV {

void WaitAtLeast(std::uint32_t startTick, std::uint32_t minimumMs) {
  os::Clock& clock = os::CurrentMachine().clock();
  // Unsigned subtraction stays right across a wrap: a start of 0xFFFFFFF0 and a current tick of
  // 0x10 give an elapsed time of 0x20.
  const std::uint32_t elapsed = clock.GetTickCount() - startTick;
  if (elapsed < minimumMs) clock.Sleep(minimumMs - elapsed);
}

QVNetFixItemSet::QVNetFixItemSet() { ResetSlots(slots_); }

QVNetFixItemSet::~QVNetFixItemSet() { ResetSlots(slots_); }

void QVNetFixItemSet::ResetQueues() {
  passFlags = 0;
  failedCount = 0;
  problemQueue.clear();
  retryQueue.clear();
  checkQueue.clear();
  for (std::int32_t id = 0; id < kNetFixItemCount; ++id) checkQueue.push_back(id);
}

std::int32_t QVNetFixItemSet::CalcPercent(const ResultInfo& result) const {
  // Check records take their percent from the item id and whether the check is starting; repair
  // records take it from the number of faults still queued, which for a finished repair no longer
  // includes the fault just popped.
  if (result.kind == kKindCheck) return CheckPercent(result.itemId, result.state == kStateCheckStarted);
  if (result.kind == kKindRepair) {
    return result.state == kStateRepairStarted ? RepairStartedPercent(problemQueue.size())
                                               : RepairFinishedPercent(problemQueue.size());
  }
  return 0;
}

std::int32_t QVNetFixItemSet::RepairPaceNow() const { return RepairPace(problemQueue.size()); }

bool QVNetFixItemSet::CheckNext(Record* record) {
  if (checkQueue.empty()) return false;
  const std::int32_t id = checkQueue.front();
  checkQueue.pop_front();
  ResultInfo r;
  r.kind = kKindCheck;
  r.state = kStateSound;
  r.itemId = id;

  const std::uint32_t t0 = os::CurrentMachine().clock().GetTickCount();
  std::uint32_t fault = 0;
  CheckItem(slots_, id, &fault);
  // Measured from before CheckItem, so an item that already takes longer than a second is not
  // delayed further.
  WaitAtLeast(t0, 1000);

  if (fault != 0) {
    r.code = static_cast<std::int32_t>(fault);
    r.state = kStateFault;
    problemQueue.push_back(r);
    // A fault of the adapter link item ends the pass: nothing else can be judged without a link.
    if (id == kItemHardware) checkQueue.clear();
  }
  // The count of faults found so far in this pass, including this one.
  r.tally = static_cast<std::int32_t>(problemQueue.size());
  record->result = r;
  record->progress = ProgressInfo();
  record->progress.percent = CalcPercent(r);
  record->progress.last = checkQueue.empty();
  record->progress.pace = 1;
  return true;
}

void QVNetFixItemSet::RequeueFailedRepairs() {
  // Inserting the whole retry queue at the front keeps the failed faults in their earlier order,
  // ahead of any others.
  problemQueue.insert(problemQueue.begin(), retryQueue.begin(), retryQueue.end());
  retryQueue.clear();
}

bool QVNetFixItemSet::RepairNext(Record* record) {
  if (problemQueue.empty()) return false;
  ResultInfo e = problemQueue.front();
  problemQueue.pop_front();
  e.kind = kKindRepair;
  e.state = kStateSound;

  const std::uint32_t t0 = os::CurrentMachine().clock().GetTickCount();
  std::uint32_t result = 0;
  // The item gets back the fault word its check stored in code.
  RepairItem(slots_, e.itemId, static_cast<std::uint32_t>(e.code), &result);
  WaitAtLeast(t0, 1000);

  if (result != 0) {
    ++failedCount;
    // passFlags keeps the restart bit for later records and passes; only ResetQueues clears it.
    e.state = result == kRepairResultRestart ? kStateRepairNeedsRestart : kStateRepairFailed;
    if (result == kRepairResultRestart) passFlags |= kRepairResultRestart;
    retryQueue.push_back(e);
  }
  ResultInfo r;
  r.kind = kKindRepair;
  r.state = e.state;
  r.itemId = e.itemId;
  r.code = e.code;
  r.flags = static_cast<std::int32_t>(passFlags);
  r.tally = failedCount;
  r.extra = e.extra;
  record->result = r;
  record->progress = ProgressInfo();
  record->progress.percent = CalcPercent(r);
  // Failed repairs sit in retryQueue, so the record is last when problemQueue is empty even if
  // some repairs failed.
  record->progress.last = problemQueue.empty();
  record->progress.pace = RepairPaceNow();
  return true;
}

}  // namespace QV
