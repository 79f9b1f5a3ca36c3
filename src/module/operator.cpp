#include "module/operator.h"

#include <new>

#include "items/net_fix_item_util.h"
#include "os/machine.h"

namespace QV {

QVLinkmendOperater::~QVLinkmendOperater() = default;

bool QVLinkmendOperater::OnWorkerThread() const { return thread() != nullptr && thread()->IsCurrentThread(); }

void QVLinkmendOperater::DestroyOwnerAfterRun(void (*destroy)(void* owner), void* owner) {
  destroyOwner_ = destroy;
  owner_ = owner;
  // Nobody holds the module any more: a pass still under way ends after the current item.
  MarkOwnerReleased();
}

void QVLinkmendOperater::WaitForWorker() {
  QVThread* worker = thread();
  if (worker == nullptr || worker->IsCurrentThread()) return;
  // As Stop does, a pass still under way ends after the current item; then its thread is waited
  // for. A wait that fails leaves the thread running; look again rather than destroy what it uses.
  MarkOwnerReleased();
  while (worker->IsRunning()) {
    worker->Join();
    if (worker->IsRunning()) os::CurrentMachine().clock().Sleep(10);
  }
  worker->WaitForFinishedThread();
}

bool QVLinkmendOperater::StopRequested() const { return StopFlag() || (OwnerReleased() && !lastRecordSent_); }

void QVLinkmendOperater::Run() {
  lastRecordSent_ = false;
  try {
    if (Callback() != nullptr) {
      switch (Mode()) {
        case kModeCheck:
          CheckPass();
          break;
        case kModeRepair:
          RepairPass();
          break;
        case kModeRepairAll: {
          Record record;
          RepairAll(&record);
          Send(record.result, record.progress);
          break;
        }
        case kModeStrongRepair:
          StrongRepairPass();
          break;
        default:
          break;
      }
    }
  } catch (...) {
    // A pass never lets anything escape to the thread procedure.
  }
  if (destroyOwner_ != nullptr) {
    // The owner's last reference went away during the pass; this destroys the operator too, so
    // nothing of it is touched afterwards.
    destroyOwner_(owner_);
  }
}

void QVLinkmendOperater::Send(const ResultInfo& result, const ProgressInfo& progress) {
  // Read again for every record: a callback cleared during a pass gets no further records.
  ILinkmendCallback* callback = Callback();
  if (callback == nullptr) return;
  QVLinkmendData* data = new (std::nothrow) QVLinkmendData();
  if (data == nullptr) return;
  data->AddRef();
  data->progress = progress;
  data->result = result;
  // Before the hand-over: the host may release the module as soon as it sees this record.
  if (progress.last) lastRecordSent_ = true;
  callback->OnProgress(data);
}

void QVLinkmendOperater::SendStopRecord(std::int32_t kind, std::int32_t extra) {
  ResultInfo stop;
  stop.kind = kind;
  stop.state = kStateStopped;
  stop.itemId = kPassItemId;
  stop.tally = static_cast<std::int32_t>(itemSet_.problemQueue.size());
  stop.extra = extra;
  Send(stop, ProgressInfo());
}

void QVLinkmendOperater::CheckPass() {
  itemSet_.ResetQueues();
  if (StopRequested()) {
    SendStopRecord(kKindCheckStopped, 0);
    return;
  }
  while (!itemSet_.checkQueue.empty()) {
    ResultInfo started;
    started.kind = kKindCheck;
    started.state = kStateCheckStarted;
    started.itemId = itemSet_.checkQueue.front();
    ProgressInfo progress;
    progress.percent = itemSet_.CalcPercent(started);
    Send(started, progress);

    Record finished;
    if (itemSet_.CheckNext(&finished)) Send(finished.result, finished.progress);

    if (StopRequested()) {
      SendStopRecord(kKindCheckStopped, 0);
      return;
    }
  }
}

void QVLinkmendOperater::RepairPass() {
  itemSet_.failedCount = 0;
  itemSet_.RequeueFailedRepairs();
  if (StopRequested()) {
    SendStopRecord(kKindRepairStopped, itemSet_.failedCount);
    return;
  }
  while (!itemSet_.problemQueue.empty()) {
    ResultInfo started = itemSet_.problemQueue.front();
    started.kind = kKindRepair;
    started.state = kStateRepairStarted;
    ProgressInfo progress;
    progress.percent = itemSet_.CalcPercent(started);
    progress.pace = itemSet_.RepairPaceNow();
    Send(started, progress);

    Record finished;
    if (!itemSet_.RepairNext(&finished)) return;
    Send(finished.result, finished.progress);

    if (StopRequested()) {
      SendStopRecord(kKindRepairStopped, itemSet_.failedCount);
      return;
    }
  }
}

void QVLinkmendOperater::RepairAll(Record* record) {
  record->result = ResultInfo();
  record->result.kind = kKindRepairAll;
  record->result.state = kStateRepairAllSound;
  record->result.itemId = kPassItemId;
  record->result.code = 0;
  itemSet_.ResetQueues();
  const std::uint32_t t0 = os::CurrentMachine().clock().GetTickCount();
  for (std::int32_t id : itemSet_.checkQueue) {
    std::uint32_t result = 0;
    RepairItem(itemSet_.slots(), id, 0, &result);
    if (StopRequested()) break;
    if (result != 0) {
      record->result.state = kStateRepairAllFailed;
      record->result.code = static_cast<std::int32_t>(result);
    }
  }
  WaitAtLeast(t0, 2000);
}

void QVLinkmendOperater::StrongRepairPass() {
  ResultInfo result;
  result.kind = kKindStrongRepair;
  result.state = QVNetFixItemUtil::ResetNetStack() ? kStateToolLaunched : kStateToolMissing;
  result.itemId = kPassItemId;
  Send(result, ProgressInfo());
}

}  // namespace QV
