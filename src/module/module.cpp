#include "module/module.h"

#include <new>

#include "items/net_fix_item_util.h"
#include "support/destroy.h"

namespace QV {

QVLinkmendModule::~QVLinkmendModule() {
  if (operator_ == nullptr) return;
  // No code of the module may run once the host's final Release has returned: wait for a pass
  // still running, and for the thread of the last finished one to leave.
  operator_->WaitForWorker();
  delete operator_;
  operator_ = nullptr;
}

void* QVLinkmendModule::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVLinkmendModule::DestroyDeferred(void* self) { static_cast<QVLinkmendModule*>(self)->DestroySelf(); }

std::int32_t QVLinkmendModule::Release() {
  const std::int32_t count = DropRef();
  if (count != 0) return count;
  try {
    if (operator_ != nullptr && operator_->OnWorkerThread()) {
      // Released from inside OnProgress: destroy once the pass has returned.
      operator_->DestroyOwnerAfterRun(&QVLinkmendModule::DestroyDeferred, this);
      return 0;
    }
  } catch (...) {
  }
  DestroySelf();
  return 0;
}

bool QVLinkmendModule::EnsureOperator() {
  if (operator_ == nullptr) operator_ = new (std::nothrow) QVLinkmendOperater();
  return operator_ != nullptr;
}

std::int32_t QVLinkmendModule::Initialize() {
  try {
    EnsureOperator();
  } catch (...) {
  }
  return 0;
}

void QVLinkmendModule::SetCallback(ILinkmendCallback* callback) {
  try {
    if (EnsureOperator()) operator_->SetCallback(callback);
  } catch (...) {
  }
}

bool QVLinkmendModule::Start(std::int32_t mode) {
  try {
    if (operator_ == nullptr) return false;
    operator_->SetStopFlag(false);
    operator_->SetMode(mode);
    return operator_->StartThread();
  } catch (...) {
    return false;
  }
}

void QVLinkmendModule::SetStopFlag(bool stop) {
  if (operator_ != nullptr) operator_->SetStopFlag(stop);
}

void QVLinkmendModule::Stop() {
  try {
    if (operator_ == nullptr) return;
    QVThread* worker = operator_->thread();
    if (worker == nullptr || !worker->IsRunning()) return;
    operator_->SetStopFlag(true);
    worker->Join();
  } catch (...) {
  }
}

std::int32_t QVLinkmendModule::StrongRepair() {
  try {
    if (operator_ == nullptr) return 8;
    return QVNetFixItemUtil::ResetNetStack() ? 9 : 8;
  } catch (...) {
    return 8;
  }
}

}  // namespace QV
