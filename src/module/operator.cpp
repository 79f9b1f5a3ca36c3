#include "module/operator.h"

namespace QV {

QVLinkmendOperater::~QVLinkmendOperater() = default;

bool QVLinkmendOperater::OnWorkerThread() const { return thread() != nullptr && thread()->IsCurrentThread(); }

void QVLinkmendOperater::DestroyOwnerAfterRun(void (*destroy)(void* owner), void* owner) {
  destroyOwner_ = destroy;
  owner_ = owner;
}

void QVLinkmendOperater::WaitForWorker() {
  QVThread* worker = thread();
  if (worker == nullptr || worker->IsCurrentThread()) return;
  if (worker->IsRunning()) worker->Join();
  worker->WaitForFinishedThread();
}

void QVLinkmendOperater::Run() {
  try {
    if (Callback() != nullptr) RunPass(Mode());
  } catch (...) {
    // A pass never lets anything escape to the thread procedure.
  }
  if (destroyOwner_ != nullptr) {
    // The owner's last reference went away during the pass; this destroys the operator too, so
    // nothing of it is touched afterwards.
    destroyOwner_(owner_);
  }
}

void QVLinkmendOperater::RunPass(std::int32_t mode) { (void)mode; }

}  // namespace QV
