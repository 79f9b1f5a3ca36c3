// The worker thread: a reference-counted wrapper around one system thread at a time, restartable
// after its thread has ended, and the base class of what runs on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "linkmend/refcount.h"
#include "os/machine.h"

namespace QV {

class QVThread;

// Anything that can run on a QVThread. Owns a counted reference to its thread object.
class QVThreadBase {
 public:
  QVThreadBase() = default;
  QVThreadBase(const QVThreadBase&) = delete;
  QVThreadBase& operator=(const QVThreadBase&) = delete;

  virtual void Run() = 0;  // slot 0

  // Creates the thread object on first use; false when a pass is running or the start failed.
  bool StartThread();
  // The thread object, null before the first start.
  QVThread* thread() const { return thread_.load(std::memory_order_acquire); }

 protected:
  ~QVThreadBase();

 private:
  // Created by the first start on one host thread, read by Stop on another: published atomically.
  std::atomic<QVThread*> thread_{nullptr};
};

class QVThread final : private QVRefCounted {
 public:
  explicit QVThread(QVThreadBase* runnable);
  void* DeletingDestructor(unsigned flags) override;

  using QVRefCounted::AddRef;
  using QVRefCounted::GetRefCount;
  using QVRefCounted::Release;

  // Starts a new system thread that runs the runnable's Run once. Callers test IsRunning first.
  bool Start();
  bool IsRunning() const;
  // Returns when the current thread has ended (waiting 10 s at a time), or at once when none runs.
  void Join();
  // Waits until the thread that finished last has left the thread procedure entirely.
  void WaitForFinishedThread();
  // True when called on the thread this object started last, while that thread is still inside
  // the thread procedure.
  bool IsCurrentThread() const;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  struct ThreadState;
  ~QVThread();
  static std::uint32_t ThreadProc(void* param);
  void ResetLocked();

  ThreadState* state_;
};

}  // namespace QV
