/*
 * Drives QVThread and QVThreadBase on the simulated machine, whose kernel counts wait timeouts,
 * started threads and open thread handles. Each test that builds a QVThread with new holds one
 * reference through AddRef and drops it at the end. Runs, ticks, reference counts and handle
 * counts then show how Start, Join, ThreadProc and the final Release hand the thread handle and
 * references between them.
 */
#include "module/thread.h"

#include <atomic>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "os/unique_handle.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// Records the id of the thread it runs on, can block on gate until the test sets it, and can
// sleep. It counts a run only after that, so runs counts bodies that have returned.
class ScriptedRunnable final : public QVThreadBase {
 public:
  void Run() override {
    threadIds.push_back(os::CurrentMachine().sync().GetCurrentThreadId());
    if (gate != nullptr) os::CurrentMachine().sync().WaitForSingleObject(gate, os::kInfinite);
    if (sleepMs != 0) os::CurrentMachine().clock().Sleep(sleepMs);
    runs.fetch_add(1);
  }

  std::atomic<int> runs{0};
  std::vector<std::uint32_t> threadIds;
  os::Handle gate = nullptr;
  std::uint32_t sleepMs = 0;
};

// IsRunning turns false only after ThreadProc has moved the handle to prevHandle under the lock.
void WaitUntilIdle(QVThread* thread) {
  while (thread->IsRunning()) os::CurrentMachine().clock().Sleep(1);
}

TEST(QVThreadTest, JoinReturnsAtOnceWithoutThreadOrAfterBodyEnded) {
  ScopedMachineForTesting machine;
  ScriptedRunnable runnable;
  QVThread* thread = new QVThread(&runnable);
  thread->AddRef();
  // No handle is held yet, so Join returns before any wait.
  thread->Join();  // never started
  EXPECT_EQ(0u, machine->kernel().WaitTimeouts());

  ASSERT_TRUE(thread->Start());
  WaitUntilIdle(thread);
  const std::uint32_t before = machine->clock().GetTickCount();
  // The handle has already moved to prevHandle, so Join finds none and returns without waiting or
  // advancing the clock.
  thread->Join();  // body already returned
  EXPECT_EQ(before, machine->clock().GetTickCount());
  EXPECT_EQ(1, runnable.runs.load());
  thread->Release();
}

TEST(QVThreadTest, JoinWaitsTenSecondsAtATimeUntilTheBodyEnds) {
  ScopedMachineForTesting machine;
  ScriptedRunnable runnable;
  runnable.sleepMs = 25000;
  QVThread* thread = new QVThread(&runnable);
  thread->AddRef();
  const std::uint32_t start = machine->clock().GetTickCount();
  ASSERT_TRUE(thread->Start());
  thread->Join();
  // A 25000 ms body makes two 10000 ms waits time out, and the third wait succeeds at 25000.
  EXPECT_EQ(2u, machine->kernel().WaitTimeouts());
  EXPECT_EQ(25000u, machine->clock().GetTickCount() - start);
  EXPECT_FALSE(thread->IsRunning());
  // Join resets: both handles are closed.
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());
  thread->Release();
}

TEST(QVThreadTest, RestartsOnANewSystemThreadAndKeepsOnlyTheLastHandle) {
  ScopedMachineForTesting machine;
  ScriptedRunnable runnable;
  QVThread* thread = new QVThread(&runnable);
  thread->AddRef();
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_FALSE(thread->IsRunning());
    ASSERT_TRUE(thread->Start());
    WaitUntilIdle(thread);
  }
  EXPECT_EQ(3, runnable.runs.load());
  EXPECT_EQ(3u, machine->kernel().ThreadsStarted());
  ASSERT_EQ(3u, runnable.threadIds.size());
  EXPECT_NE(runnable.threadIds[0], runnable.threadIds[1]);
  EXPECT_NE(runnable.threadIds[1], runnable.threadIds[2]);
  // Only the handle of the thread that finished last is still open.
  EXPECT_EQ(1u, machine->kernel().OpenThreadHandleCount());
  // Each pass's ThreadProc gives up both Start's reference and its own, which leaves only the
  // test's.
  EXPECT_EQ(1, thread->GetRefCount());
  thread->Release();
  // Destroying the object deletes its ThreadState, which closes the kept prevHandle.
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());
}

TEST(QVThreadTest, LastReferenceDroppedWhileBodyRunsKeepsObjectUntilBodyReturns) {
  ScopedMachineForTesting machine;
  ScriptedRunnable runnable;
  os::UniqueKernelHandle gate(machine->sync().CreateEvent(true, false));
  runnable.gate = gate.get();
  QVThread* thread = new QVThread(&runnable);
  thread->AddRef();
  ASSERT_TRUE(thread->Start());
  // The second reference is the one Start took for the new thread, which ThreadProc swaps for its
  // own.
  EXPECT_EQ(2, thread->GetRefCount());  // ours and the running thread's
  EXPECT_EQ(1, thread->Release());
  machine->sync().SetEvent(gate.get());
  machine->kernel().WaitForAllThreads();
  EXPECT_EQ(1, runnable.runs.load());
  // The procedure's final Release destroyed the object, which closed the kept handle.
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());
}

TEST(QVThreadTest, FailedCreationOrResumeLeavesObjectReusable) {
  ScopedMachineForTesting machine;
  ScriptedRunnable runnable;
  QVThread* thread = new QVThread(&runnable);
  thread->AddRef();

  // On either failure Start gives its reference back and calls ResetLocked, so the count returns
  // to 1 and no thread handle stays open.
  machine->kernel().FailThreadCreation(true);
  EXPECT_FALSE(thread->Start());
  EXPECT_FALSE(thread->IsRunning());
  EXPECT_EQ(1, thread->GetRefCount());
  machine->kernel().FailThreadCreation(false);

  machine->kernel().FailThreadResume(true);
  EXPECT_FALSE(thread->Start());
  EXPECT_FALSE(thread->IsRunning());
  EXPECT_EQ(1, thread->GetRefCount());
  // After a failed resume the handle was stored, then closed by ResetLocked.
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());
  machine->kernel().FailThreadResume(false);

  ASSERT_TRUE(thread->Start());
  thread->Join();
  EXPECT_EQ(1, runnable.runs.load());
  thread->Release();
}

// The first StartThread creates the thread object. A second call while IsRunning is true is
// refused, and after Join the same object runs a second pass.
TEST(QVThreadBaseTest, StartThreadRefusesWhileRunning) {
  ScopedMachineForTesting machine;
  ScriptedRunnable runnable;
  os::UniqueKernelHandle gate(machine->sync().CreateEvent(true, false));
  runnable.gate = gate.get();
  ASSERT_TRUE(runnable.StartThread());
  ASSERT_NE(nullptr, runnable.thread());
  EXPECT_TRUE(runnable.thread()->IsRunning());
  EXPECT_FALSE(runnable.StartThread());
  machine->sync().SetEvent(gate.get());
  runnable.thread()->Join();
  EXPECT_TRUE(runnable.StartThread());
  runnable.thread()->Join();
  EXPECT_EQ(2, runnable.runs.load());
}

}  // namespace
}  // namespace QV
