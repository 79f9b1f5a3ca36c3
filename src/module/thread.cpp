#include "module/thread.h"

#include <new>
#include <utility>

#include "os/unique_handle.h"
#include "support/destroy.h"
#include "support/sync_guards.h"

namespace QV {
namespace {

using RunnableProc = void (*)(QVThreadBase* runnable);

void CallRun(QVThreadBase* runnable) {
  if (runnable != nullptr) runnable->Run();
}

os::Sync& Sync() { return os::CurrentMachine().sync(); }

}  // namespace

struct QVThread::ThreadState {
  QVThreadBase* runnable = nullptr;
  RunnableProc proc = nullptr;
  std::atomic<bool> running{false};
  std::uint32_t threadId = 0;
  // The thread started last while it runs, and the one that finished last: a final Release
  // waits for it too.
  os::UniqueKernelHandle handle;
  os::UniqueKernelHandle prevHandle;
  std::unique_ptr<os::CriticalSection> lock;
};

QVThreadBase::~QVThreadBase() {
  if (QVThread* thread = thread_.exchange(nullptr)) thread->Release();
}

bool QVThreadBase::StartThread() {
  QVThread* thread = thread_.load(std::memory_order_acquire);
  if (thread == nullptr) {
    thread = new (std::nothrow) QVThread(this);
    if (thread == nullptr) return false;
    thread->AddRef();
    thread_.store(thread, std::memory_order_release);
  }
  if (thread->IsRunning()) return false;
  return thread->Start();
}

QVThread::QVThread(QVThreadBase* runnable) : state_(new (std::nothrow) ThreadState()) {
  if (state_ == nullptr) return;
  state_->runnable = runnable;
  state_->proc = &CallRun;
  try {
    state_->lock = Sync().NewCriticalSection();
  } catch (...) {
    state_->lock.reset();
  }
}

QVThread::~QVThread() {
  if (state_ == nullptr) return;
  delete state_;
  state_ = nullptr;
}

void* QVThread::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVThread::ResetLocked() {
  state_->handle.reset();
  state_->prevHandle.reset();
  state_->threadId = 0;
  state_->running = false;
}

bool QVThread::Start() {
  if (state_ == nullptr || state_->lock == nullptr) return false;
  CriticalSectionGuard guard(state_->lock.get());
  if (state_->proc == nullptr) return false;
  AddRef();  // the new thread's reference
  std::uint32_t threadId = 0;
  os::UniqueKernelHandle handle(Sync().BeginThreadSuspended(&QVThread::ThreadProc, this, &threadId));
  if (!handle) {
    Release();
    ResetLocked();
    return false;
  }
  state_->handle = std::move(handle);
  state_->threadId = threadId;
  state_->running = true;
  if (Sync().ResumeThread(state_->handle.get()) == os::kResumeFailed) {
    Release();
    ResetLocked();
    return false;
  }
  return true;
}

bool QVThread::IsRunning() const { return state_ != nullptr && state_->running.load(std::memory_order_relaxed); }

bool QVThread::IsCurrentThread() const {
  if (state_ == nullptr || state_->lock == nullptr) return false;
  CriticalSectionGuard guard(state_->lock.get());
  // Only a worker that is still inside the thread procedure: the system hands a finished
  // thread's id to another thread once its handle is closed.
  return state_->running && state_->threadId != 0 && state_->threadId == Sync().GetCurrentThreadId();
}

std::uint32_t QVThread::ThreadProc(void* param) {
  QVThread* self = static_cast<QVThread*>(param);
  self->AddRef();   // kept for as long as the procedure runs
  self->Release();  // the reference Start took for this thread
  ThreadState* state = self->state_;
  {
    CriticalSectionGuard guard(state->lock.get());
    state->running = true;
  }
  try {
    if (state->proc != nullptr) state->proc(state->runnable);
  } catch (...) {
    // Nothing escapes the thread procedure.
  }
  {
    CriticalSectionGuard guard(state->lock.get());
    state->prevHandle = std::move(state->handle);
    // The id goes with the thread: it may belong to another thread once prevHandle is closed.
    state->threadId = 0;
    state->running = false;
  }
  self->Release();
  return 0;
}

void QVThread::Join() {
  for (;;) {
    if (state_ == nullptr || state_->lock == nullptr) return;
    os::Handle handle;
    {
      CriticalSectionGuard guard(state_->lock.get());
      if (!state_->handle) return;
      handle = state_->handle.get();
    }
    const std::uint32_t result = Sync().WaitForSingleObject(handle, 10000);
    if (result == os::kWaitObject0) {
      if (state_ != nullptr) {
        CriticalSectionGuard guard(state_->lock.get());
        // Only the thread waited for is cleaned up: another host thread may have started the
        // next pass meanwhile, and its thread stays as it is.
        if (state_->handle.get() == handle) {
          ResetLocked();
        } else if (state_->prevHandle.get() == handle) {
          state_->prevHandle.reset();
        }
      }
      return;
    }
    if (result != os::kWaitTimeout) return;
  }
}

void QVThread::WaitForFinishedThread() {
  if (state_ == nullptr || state_->lock == nullptr) return;
  os::Handle handle;
  {
    CriticalSectionGuard guard(state_->lock.get());
    if (!state_->prevHandle) return;
    handle = state_->prevHandle.get();
  }
  Sync().WaitForSingleObject(handle, os::kInfinite);
}

}  // namespace QV
