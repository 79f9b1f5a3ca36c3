// The simulated machine's kernel: threads, waits, mutexes, events and the clock. Threads are real
// threads; the clock is either real or virtual. A virtual clock advances only when every
// registered thread is blocked in a simulated sleep or timed wait, and then straight to the
// earliest deadline, so code that sleeps for seconds runs in microseconds and deterministically.
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/clock.h"
#include "os/sync.h"

namespace os {
namespace sim {

enum class ClockMode { kVirtual, kReal };

class SimKernel final : public Sync, public Clock {
 public:
  SimKernel(ClockMode mode, std::uint32_t startTick);
  ~SimKernel() override;  // waits until every thread the kernel started has ended

  // Sync
  Handle BeginThreadSuspended(ThreadProc proc, void* arg, std::uint32_t* threadId) override;
  std::uint32_t ResumeThread(Handle thread) override;
  std::uint32_t GetCurrentThreadId() override;
  std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) override;
  bool CloseHandle(Handle handle) override;
  std::unique_ptr<CriticalSection> NewCriticalSection() override;
  Handle CreateMutex(bool initialOwner, const std::wstring& name) override;
  bool ReleaseMutex(Handle mutex) override;
  Handle CreateEvent(bool manualReset, bool initialState) override;
  bool SetEvent(Handle event) override;
  bool ResetEvent(Handle event) override;
  std::uint32_t GetLastError() override;
  void SetLastError(std::uint32_t error) override;

  // Clock
  std::uint32_t GetTickCount() override;
  void Sleep(std::uint32_t milliseconds) override;

  // Test controls.
  ClockMode clock_mode() const { return mode_; }
  // Counts the calling thread as running: the virtual clock waits for it to block.
  void RegisterCurrentThread();
  void UnregisterCurrentThread();
  // Blocks (in real time) until every thread the kernel started has ended.
  void WaitForAllThreads();
  void SetTickCount(std::uint32_t tick);
  void FailThreadCreation(bool fail);
  void FailThreadResume(bool fail);
  // Every CreateMutex fails with this error (0 restores it), as for a name taken by an object
  // the caller may not open.
  void FailMutexCreation(std::uint32_t error);
  std::size_t OpenHandleCount();
  std::size_t OpenThreadHandleCount();
  std::size_t ThreadsStarted();
  std::size_t WaitTimeouts();

 private:
  struct Object;
  class SimCriticalSection;

  std::uint64_t NowLocked() const;
  void AdvanceIfIdleLocked();
  template <class Ready>
  bool BlockUntil(std::unique_lock<std::mutex>& lock, std::uint32_t milliseconds, Ready ready);
  std::shared_ptr<Object> FindLocked(Handle handle, int kind);
  Handle AddHandleLocked(std::shared_ptr<Object> object);
  void RunThread(std::shared_ptr<Object> thread);
  void ReleaseThreadIdLocked(const Object& thread);
  bool IsRegisteredThread() const;

  const ClockMode mode_;
  const std::chrono::steady_clock::time_point realStart_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t virtualNow_ = 0;
  std::uint32_t tickBase_;
  int active_ = 0;
  std::multiset<std::uint64_t> deadlines_;
  // Conditions of the threads blocked in simulated waits: the clock never jumps while one of them
  // is already satisfied and its thread merely has not woken yet.
  std::list<const std::function<bool()>*> waiters_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> handles_;
  std::uintptr_t nextHandle_ = 0x100;
  std::map<std::wstring, std::weak_ptr<Object>> namedMutexes_;
  int liveThreads_ = 0;
  // Ids of threads that have ended and whose handle is closed, the most recently freed last.
  std::vector<std::uint32_t> freeThreadIds_;
  bool failCreation_ = false;
  bool failResume_ = false;
  std::uint32_t mutexCreationError_ = 0;
  std::size_t threadsStarted_ = 0;
  std::size_t waitTimeouts_ = 0;
};

}  // namespace sim
}  // namespace os
