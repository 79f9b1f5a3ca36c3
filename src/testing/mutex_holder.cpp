/*
 * The constructor starts Hold on a suspended simulated thread, resumes it, and blocks on taken_
 * until Hold owns the named mutex. LetGo sets release_ and waits for the thread to end. Hold
 * releases the mutex only after release_ is signalled.
 */
#include "testing/mutex_holder.h"

#include <stdexcept>

namespace QV {
namespace testing {

NamedMutexHolder::NamedMutexHolder(const std::wstring& name) : name_(name) {
  os::Sync& sync = os::CurrentMachine().sync();
  taken_.reset(sync.CreateEvent(true, false));
  release_.reset(sync.CreateEvent(true, false));
  std::uint32_t id = 0;
  thread_.reset(sync.BeginThreadSuspended(&NamedMutexHolder::Hold, this, &id));
  // The handle is checked before the thread is resumed, so a failed start throws before any
  // waiting.
  if (!thread_) throw std::runtime_error("cannot start the mutex holder's thread");
  sync.ResumeThread(thread_.get());
  sync.WaitForSingleObject(taken_.get(), os::kInfinite);
}

NamedMutexHolder::~NamedMutexHolder() { LetGo(); }

void NamedMutexHolder::LetGo() {
  // The destructor also calls LetGo, so resetting thread_ makes a second call do nothing.
  if (!thread_) return;
  os::Sync& sync = os::CurrentMachine().sync();
  sync.SetEvent(release_.get());
  sync.WaitForSingleObject(thread_.get(), os::kInfinite);
  thread_.reset();
}

std::uint32_t NamedMutexHolder::Hold(void* arg) {
  NamedMutexHolder* self = static_cast<NamedMutexHolder*>(arg);
  os::Sync& sync = os::CurrentMachine().sync();
  // The mutex handle closes when Hold returns, after ReleaseMutex.
  os::UniqueKernelHandle mutex(sync.CreateMutex(false, self->name_));
  sync.WaitForSingleObject(mutex.get(), os::kInfinite);
  sync.SetEvent(self->taken_.get());
  sync.WaitForSingleObject(self->release_.get(), os::kInfinite);
  sync.ReleaseMutex(mutex.get());
  return 0;
}

}  // namespace testing
}  // namespace QV
