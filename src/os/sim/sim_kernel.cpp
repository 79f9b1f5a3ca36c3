/*
 * Simulates kernel threads, mutexes and events behind handles, with a thread-local last error and
 * thread id and a tick clock that is either real or virtual. Kernel objects live in handles_ under
 * mu_, and every wait goes through BlockUntil on the single condition variable cv_, which each
 * state change notifies. active_ counts the registered and started threads that are not blocked. A
 * virtual clock jumps to the earliest pending deadline only once active_ is zero and no waiter's
 * condition already holds. This lets sleeps and timeouts end at once without real delay.
 */
#include "os/sim/sim_kernel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "os/types.h"

namespace os {
namespace sim {
namespace {

enum Kind { kThread = 1, kMutex = 2, kEvent = 3 };

// Shared by every kernel in the process, stepping by 4: 1000, 1004, 1008, and so on.
std::atomic<std::uint32_t> g_nextThreadId{1000};
// Zero until first use. Threads the kernel did not start get an id lazily; RunThread presets it
// for its own threads.
thread_local std::uint32_t t_threadId = 0;
thread_local std::uint32_t t_lastError = 0;
// The kernel for which this thread counts in active_, or null.
thread_local const SimKernel* t_registeredWith = nullptr;

std::uint32_t CurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(4);
  return t_threadId;
}

}  // namespace

// One shape for all three kinds, with only the fields of its kind in use. Shared ownership keeps a
// thread's object alive for RunThread after its handle is closed, and lets several handles share
// one named mutex.
struct SimKernel::Object {
  explicit Object(int k) : kind(k) {}
  const int kind;
  // Thread.
  ThreadProc proc = nullptr;
  void* arg = nullptr;
  std::uint32_t threadId = 0;
  std::uint32_t suspendCount = 0;
  bool started = false;
  bool ended = false;
  bool handleClosed = false;
  // Mutex.
  std::uint32_t owner = 0;
  std::uint32_t recursion = 0;
  bool abandoned = false;
  std::wstring name;
  // Event.
  bool manualReset = false;
  bool signaled = false;
};

class SimKernel::SimCriticalSection final : public CriticalSection {
 public:
  // A plain recursive mutex outside mu_ and active_, so a thread blocked here still counts as
  // active for the virtual clock.
  void Enter() override { mutex_.lock(); }
  void Leave() override { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

SimKernel::SimKernel(ClockMode mode, std::uint32_t startTick)
    : mode_(mode), realStart_(std::chrono::steady_clock::now()), tickBase_(startTick) {}

SimKernel::~SimKernel() {
  // Unregistering first keeps no thread-local pointer to this kernel and lets the clock advance
  // while started threads finish.
  UnregisterCurrentThread();
  WaitForAllThreads();
}

void SimKernel::WaitForAllThreads() {
  std::unique_lock<std::mutex> lock(mu_);
  // Counts as a blocking wait, so a virtual clock moves on while the threads sleep.
  const std::function<bool()> condition = [this] { return liveThreads_ == 0; };
  // Registering the condition stops AdvanceIfIdleLocked from jumping the clock once all threads
  // have ended and this wait is about to return.
  auto waiter = waiters_.insert(waiters_.end(), &condition);
  const bool registered = IsRegisteredThread();
  if (registered) --active_;
  AdvanceIfIdleLocked();
  // A real-time limit. A thread that never ends aborts the process instead of hanging it.
  const bool ended = cv_.wait_for(lock, std::chrono::seconds(120), condition);
  waiters_.erase(waiter);
  if (registered) ++active_;
  if (!ended) {
    std::fprintf(stderr, "simulated machine: %d of its threads still run after 120 s\n", liveThreads_);
    std::abort();
  }
}

bool SimKernel::IsRegisteredThread() const { return t_registeredWith == this; }

void SimKernel::RegisterCurrentThread() {
  std::lock_guard<std::mutex> hold(mu_);
  if (t_registeredWith == this) return;
  t_registeredWith = this;
  ++active_;
}

void SimKernel::UnregisterCurrentThread() {
  std::lock_guard<std::mutex> hold(mu_);
  if (t_registeredWith != this) return;
  t_registeredWith = nullptr;
  --active_;
  AdvanceIfIdleLocked();
}

std::uint64_t SimKernel::NowLocked() const {
  // The virtual clock moves only in AdvanceIfIdleLocked. The real one counts milliseconds since
  // construction.
  if (mode_ == ClockMode::kVirtual) return virtualNow_;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart_).count());
}

void SimKernel::AdvanceIfIdleLocked() {
  // With any thread still running, or nothing with a finite deadline, the clock holds.
  if (mode_ != ClockMode::kVirtual || active_ > 0 || deadlines_.empty()) return;
  // A waiter whose condition already holds will wake and run, so jumping now would time out waits
  // that should not.
  for (const std::function<bool()>* ready : waiters_) {
    if ((*ready)()) return;
  }
  const std::uint64_t next = *deadlines_.begin();
  // Deadlines {50, 200} at virtual time 0 move the clock to 50. The 50 ms waiter then sees its
  // deadline reached, and the multiset's earlier entries never pull time back.
  if (next > virtualNow_) {
    virtualNow_ = next;
    cv_.notify_all();
  }
}

template <class Ready>
bool SimKernel::BlockUntil(std::unique_lock<std::mutex>& lock, std::uint32_t milliseconds, Ready ready) {
  // Checked before anything else, so a timeout of 0 is a pure poll that never registers or blocks.
  if (ready()) return true;
  if (milliseconds == 0) return false;
  const bool finite = milliseconds != kInfinite;
  // Deadlines are absolute clock times: waiting 30 at time 100 gives 130.
  const std::uint64_t deadline = finite ? NowLocked() + milliseconds : UINT64_MAX;
  std::multiset<std::uint64_t>::iterator entry = deadlines_.end();
  if (finite) entry = deadlines_.insert(deadline);
  // Stored by address in waiters_ and erased before return, so the list never points at a dead
  // local.
  const std::function<bool()> condition = ready;
  auto waiter = waiters_.insert(waiters_.end(), &condition);
  const bool registered = IsRegisteredThread();
  // The caller stops counting as active only after its deadline and condition are registered, so
  // the advance sees both.
  if (registered) --active_;
  AdvanceIfIdleLocked();
  bool satisfied = false;
  for (;;) {
    // Readiness wins over the deadline, so an event set exactly as time runs out still counts as a
    // success.
    if (ready()) {
      satisfied = true;
      break;
    }
    if (finite && NowLocked() >= deadline) break;
    // Real finite waits sleep until the absolute deadline. Virtual and infinite waits sleep until
    // a notify, which the clock advance or a state change sends.
    if (mode_ == ClockMode::kReal && finite) {
      cv_.wait_until(lock, realStart_ + std::chrono::milliseconds(deadline));
    } else {
      cv_.wait(lock);
    }
  }
  if (finite) deadlines_.erase(entry);
  waiters_.erase(waiter);
  if (registered) ++active_;
  return satisfied;
}

std::shared_ptr<SimKernel::Object> SimKernel::FindLocked(Handle handle, int kind) {
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
  // Kind 0 matches any object, as WaitForSingleObject uses it.
  if (it == handles_.end() || (kind != 0 && it->second->kind != kind)) return nullptr;
  return it->second;
}

Handle SimKernel::AddHandleLocked(std::shared_ptr<Object> object) {
  const std::uintptr_t value = nextHandle_;
  // Handle values step by 4 and are never reused, so a closed handle stays invalid.
  nextHandle_ += 4;
  handles_.emplace(value, std::move(object));
  return reinterpret_cast<Handle>(value);
}

Handle SimKernel::BeginThreadSuspended(ThreadProc proc, void* arg, std::uint32_t* threadId) {
  std::lock_guard<std::mutex> hold(mu_);
  // A null procedure fails like an injected creation failure, with not-enough-memory.
  if (failCreation_ || proc == nullptr) {
    t_lastError = kErrorNotEnoughMemory;
    return nullptr;
  }
  auto thread = std::make_shared<Object>(kThread);
  thread->proc = proc;
  thread->arg = arg;
  // As on Windows, the id of a thread whose object is gone may be handed out again at once.
  if (!freeThreadIds_.empty()) {
    // Freed ids are reused last-in first-out.
    thread->threadId = freeThreadIds_.back();
    freeThreadIds_.pop_back();
  } else {
    thread->threadId = g_nextThreadId.fetch_add(4);
  }
  // Suspended until ResumeThread brings the count to 0; no real thread exists before then.
  thread->suspendCount = 1;
  if (threadId != nullptr) *threadId = thread->threadId;
  return AddHandleLocked(std::move(thread));
}

std::uint32_t SimKernel::ResumeThread(Handle handle) {
  std::lock_guard<std::mutex> hold(mu_);
  std::shared_ptr<Object> thread = FindLocked(handle, kThread);
  // An injected failure reports an invalid handle, like an unknown one.
  if (thread == nullptr || failResume_) {
    t_lastError = kErrorInvalidHandle;
    return kResumeFailed;
  }
  // Returns the count before the call. From 1 the call returns 1 and starts the thread; a later
  // call returns 0 and does nothing.
  const std::uint32_t previous = thread->suspendCount;
  if (thread->suspendCount > 0) --thread->suspendCount;
  if (thread->suspendCount == 0 && !thread->started) {
    thread->started = true;
    // The new thread counts as running from now, so a virtual clock waits for it.
    ++active_;
    ++liveThreads_;
    ++threadsStarted_;
    // The lambda's copy of the object outlives a CloseHandle on the thread's handle.
    std::thread([this, thread] { RunThread(thread); }).detach();
  }
  return previous;
}

void SimKernel::RunThread(std::shared_ptr<Object> thread) {
  t_threadId = thread->threadId;
  t_lastError = 0;
  t_registeredWith = this;
  // Runs outside mu_, so the procedure may call back into the kernel.
  thread->proc(thread->arg);
  std::lock_guard<std::mutex> hold(mu_);
  thread->ended = true;
  // Mutexes the thread still owns become abandoned, as on Windows.
  for (auto& entry : handles_) {
    Object& object = *entry.second;
    if (object.kind == kMutex && object.owner == thread->threadId) {
      object.owner = 0;
      object.recursion = 0;
      object.abandoned = true;
    }
  }
  t_registeredWith = nullptr;
  // The id is freed by whichever comes last, this end or CloseHandle.
  if (thread->handleClosed) ReleaseThreadIdLocked(*thread);
  --active_;
  --liveThreads_;
  AdvanceIfIdleLocked();
  // Wakes waiters on this thread and WaitForAllThreads.
  cv_.notify_all();
}

std::uint32_t SimKernel::GetCurrentThreadId() { return CurrentThreadId(); }

std::uint32_t SimKernel::WaitForSingleObject(Handle handle, std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mu_);
  std::shared_ptr<Object> object = FindLocked(handle, 0);
  if (object == nullptr) {
    t_lastError = kErrorInvalidHandle;
    return kWaitFailed;
  }
  // Assigned before blocking, so ownership checks use the same id throughout.
  const std::uint32_t me = CurrentThreadId();
  bool ready = false;
  switch (object->kind) {
    case kThread:
      ready = BlockUntil(lock, milliseconds, [&] { return object->ended; });
      break;
    case kMutex:
      // The owner may take its mutex again; each take raises recursion and needs its own
      // ReleaseMutex.
      ready = BlockUntil(lock, milliseconds, [&] { return object->owner == 0 || object->owner == me; });
      if (ready) {
        object->owner = me;
        ++object->recursion;
        // The next taker gets ownership and kWaitAbandoned once, then the flag clears.
        if (object->abandoned) {
          object->abandoned = false;
          return kWaitAbandoned;
        }
      }
      break;
    case kEvent:
      ready = BlockUntil(lock, milliseconds, [&] { return object->signaled; });
      // An auto-reset event is consumed under mu_, so one SetEvent lets exactly one such waiter
      // through.
      if (ready && !object->manualReset) object->signaled = false;
      break;
  }
  if (!ready) {
    ++waitTimeouts_;
    return kWaitTimeout;
  }
  return kWaitObject0;
}

bool SimKernel::CloseHandle(Handle handle) {
  std::lock_guard<std::mutex> hold(mu_);
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == handles_.end()) {
    t_lastError = kErrorInvalidHandle;
    return false;
  }
  const std::shared_ptr<Object> object = it->second;
  handles_.erase(it);
  // Closing a mutex handle does not release ownership; the object lives while another handle or
  // owner refers to it.
  if (object->kind == kThread) {
    object->handleClosed = true;
    if (object->ended) ReleaseThreadIdLocked(*object);
  }
  return true;
}

void SimKernel::ReleaseThreadIdLocked(const Object& thread) {
  // A thread's object lives until it has ended and its one handle is closed; then its id is free.
  freeThreadIds_.push_back(thread.threadId);
}

std::unique_ptr<CriticalSection> SimKernel::NewCriticalSection() { return std::make_unique<SimCriticalSection>(); }

Handle SimKernel::CreateMutex(bool initialOwner, const std::wstring& name) {
  std::lock_guard<std::mutex> hold(mu_);
  if (mutexCreationError_ != 0) {
    t_lastError = mutexCreationError_;
    return nullptr;
  }
  // Names live in namedMutexes_ as weak pointers, so once every handle to a named mutex is closed
  // the name makes a new mutex.
  if (!name.empty()) {
    auto it = namedMutexes_.find(name);
    if (it != namedMutexes_.end()) {
      // Opening an existing mutex ignores initialOwner, returns a new handle to the same object
      // and reports already-exists as the last error.
      if (std::shared_ptr<Object> existing = it->second.lock()) {
        Handle handle = AddHandleLocked(existing);
        t_lastError = kErrorAlreadyExists;
        return handle;
      }
    }
  }
  auto mutex = std::make_shared<Object>(kMutex);
  mutex->name = name;
  if (initialOwner) {
    mutex->owner = CurrentThreadId();
    mutex->recursion = 1;
  }
  if (!name.empty()) namedMutexes_[name] = mutex;  // kernel object names are case-sensitive
  Handle handle = AddHandleLocked(std::move(mutex));
  t_lastError = kErrorSuccess;
  return handle;
}

bool SimKernel::ReleaseMutex(Handle handle) {
  std::lock_guard<std::mutex> hold(mu_);
  std::shared_ptr<Object> mutex = FindLocked(handle, kMutex);
  if (mutex == nullptr) {
    t_lastError = kErrorInvalidHandle;
    return false;
  }
  // Recursion 0 means no thread holds it, whatever owner says.
  if (mutex->owner != CurrentThreadId() || mutex->recursion == 0) {
    t_lastError = kErrorNotOwner;
    return false;
  }
  // Waiters are woken only when the last recursive hold ends.
  if (--mutex->recursion == 0) {
    mutex->owner = 0;
    cv_.notify_all();
  }
  return true;
}

Handle SimKernel::CreateEvent(bool manualReset, bool initialState) {
  std::lock_guard<std::mutex> hold(mu_);
  auto event = std::make_shared<Object>(kEvent);
  event->manualReset = manualReset;
  event->signaled = initialState;
  t_lastError = kErrorSuccess;
  return AddHandleLocked(std::move(event));
}

bool SimKernel::SetEvent(Handle handle) {
  std::lock_guard<std::mutex> hold(mu_);
  std::shared_ptr<Object> event = FindLocked(handle, kEvent);
  if (event == nullptr) {
    t_lastError = kErrorInvalidHandle;
    return false;
  }
  event->signaled = true;
  // Wakes all waiters. Those on a manual-reset event all succeed, while on an auto-reset event the
  // first to run clears it.
  cv_.notify_all();
  return true;
}

bool SimKernel::ResetEvent(Handle handle) {
  std::lock_guard<std::mutex> hold(mu_);
  std::shared_ptr<Object> event = FindLocked(handle, kEvent);
  if (event == nullptr) {
    t_lastError = kErrorInvalidHandle;
    return false;
  }
  // No notify is needed, since no wait waits for an event to become unsignaled.
  event->signaled = false;
  return true;
}

std::uint32_t SimKernel::GetLastError() { return t_lastError; }
void SimKernel::SetLastError(std::uint32_t error) { t_lastError = error; }

std::uint32_t SimKernel::GetTickCount() {
  std::lock_guard<std::mutex> hold(mu_);
  // Wraps at 32 bits: with base 0xFFFFFF00 after 0x200 ms it reads 0x100.
  return static_cast<std::uint32_t>(tickBase_ + NowLocked());
}

void SimKernel::Sleep(std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mu_);
  if (milliseconds == 0) return;
  // A condition that never holds, so only the deadline ends the sleep; with a virtual clock that
  // happens once every thread is idle.
  BlockUntil(lock, milliseconds, [] { return false; });
}

void SimKernel::SetTickCount(std::uint32_t tick) {
  std::lock_guard<std::mutex> hold(mu_);
  // Chooses the base so the next reading gives tick: at elapsed 500 and tick 100 the base becomes
  // 0xFFFFFE70, and adding 500 wraps back to 100.
  tickBase_ = static_cast<std::uint32_t>(tick - NowLocked());
}

void SimKernel::FailThreadCreation(bool fail) {
  std::lock_guard<std::mutex> hold(mu_);
  failCreation_ = fail;
}

void SimKernel::FailMutexCreation(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(mu_);
  mutexCreationError_ = error;
}

void SimKernel::FailThreadResume(bool fail) {
  std::lock_guard<std::mutex> hold(mu_);
  failResume_ = fail;
}

std::size_t SimKernel::OpenHandleCount() {
  std::lock_guard<std::mutex> hold(mu_);
  return handles_.size();
}

std::size_t SimKernel::OpenThreadHandleCount() {
  std::lock_guard<std::mutex> hold(mu_);
  std::size_t count = 0;
  // Counts thread handles still open, whether their threads have ended or not.
  for (const auto& entry : handles_) count += entry.second->kind == kThread ? 1 : 0;
  return count;
}

std::size_t SimKernel::ThreadsStarted() {
  std::lock_guard<std::mutex> hold(mu_);
  return threadsStarted_;
}

std::size_t SimKernel::WaitTimeouts() {
  std::lock_guard<std::mutex> hold(mu_);
  return waitTimeouts_;
}

}  // namespace sim
}  // namespace os
