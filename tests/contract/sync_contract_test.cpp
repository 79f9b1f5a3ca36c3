// Threads, waits, mutexes and events behave as Windows documents them, on both backends.
#include <atomic>
#include <string>

#include "contract/contract_machine.h"
#include "os/unique_handle.h"

namespace contract {
namespace {

using SyncContractTest = ContractTest;

// Shared between the test thread and one started thread. The thread reads the handles and
// releaseMutex, and writes runs, waitResult or releaseMutex. The test reads those fields only
// after waiting on the thread's handle.
struct Flag {
  std::atomic<int> runs{0};
  os::Handle event = nullptr;
  os::Handle mutex = nullptr;
  bool releaseMutex = false;
  std::uint32_t waitResult = 0;
};

std::uint32_t CountRun(void* arg) {
  static_cast<Flag*>(arg)->runs.fetch_add(1);
  return 7;
}

std::uint32_t WaitForEvent(void* arg) {
  Flag* flag = static_cast<Flag*>(arg);
  // Blocks until the test sets the event, so runs stays 0 for as long as the thread is waiting.
  os::CurrentMachine().sync().WaitForSingleObject(flag->event, os::kInfinite);
  flag->runs.fetch_add(1);
  return 0;
}

std::uint32_t TakeMutex(void* arg) {
  Flag* flag = static_cast<Flag*>(arg);
  os::Sync& sync = os::CurrentMachine().sync();
  // The result is recorded for the test. The release happens only when asked, so with releaseMutex
  // false the thread ends still owning the mutex.
  flag->waitResult = sync.WaitForSingleObject(flag->mutex, os::kInfinite);
  if (flag->releaseMutex) sync.ReleaseMutex(flag->mutex);
  return 0;
}

// A bounded wait for a mutex another thread owns: the result, and whether the waiter can release it.
std::uint32_t TryMutexBriefly(void* arg) {
  Flag* flag = static_cast<Flag*>(arg);
  os::Sync& sync = os::CurrentMachine().sync();
  // Waits at most 100 ms and then tries to release. The release result shows whether the timed-out
  // wait made this thread the owner.
  flag->waitResult = sync.WaitForSingleObject(flag->mutex, 100);
  flag->releaseMutex = sync.ReleaseMutex(flag->mutex);
  return 0;
}

// Creates the thread suspended, then resumes it. ResumeThread returns the previous suspend count,
// which is 1 for a thread just created suspended. Failures are only recorded, so the handle is
// returned even if it is invalid.
os::UniqueKernelHandle StartThread(os::Sync& sync, os::ThreadProc proc, Flag* flag) {
  std::uint32_t id = 0;
  os::UniqueKernelHandle thread(sync.BeginThreadSuspended(proc, flag, &id));
  EXPECT_TRUE(thread.valid());
  EXPECT_NE(0u, id);
  EXPECT_EQ(1u, sync.ResumeThread(thread.get()));
  return thread;
}

TEST_F(SyncContractTest, SuspendedThreadRunsOnlyAfterResume) {
  Flag flag;
  std::uint32_t id = 0;
  os::UniqueKernelHandle thread(sync().BeginThreadSuspended(&CountRun, &flag, &id));
  ASSERT_TRUE(thread.valid());
  // A timeout here, with runs still 0, shows that the suspended thread has not run.
  EXPECT_EQ(os::kWaitTimeout, sync().WaitForSingleObject(thread.get(), 50));
  EXPECT_EQ(0, flag.runs.load());
  EXPECT_EQ(1u, sync().ResumeThread(thread.get()));
  // A thread's handle becomes signalled when the thread ends.
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(thread.get(), os::kInfinite));
  EXPECT_EQ(1, flag.runs.load());
  // A finished thread's handle stays signalled.
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(thread.get(), 0));
}

TEST_F(SyncContractTest, TimedWaitOnRunningThreadTimesOutThenSucceeds) {
  Flag flag;
  flag.event = sync().CreateEvent(true, false);
  ASSERT_NE(nullptr, flag.event);
  os::UniqueKernelHandle event(flag.event);
  os::UniqueKernelHandle thread = StartThread(sync(), &WaitForEvent, &flag);
  // The thread is blocked on the unset event, so a 100 ms wait on its handle must time out.
  EXPECT_EQ(os::kWaitTimeout, sync().WaitForSingleObject(thread.get(), 100));
  EXPECT_EQ(0, flag.runs.load());
  EXPECT_TRUE(sync().SetEvent(flag.event));
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(thread.get(), os::kInfinite));
  EXPECT_EQ(1, flag.runs.load());
}

TEST_F(SyncContractTest, AutoResetEventWakesOneWaitAndResets) {
  // The arguments follow CreateEvent's order, manual reset then initial state, so this is an
  // auto-reset event that starts signalled.
  os::UniqueKernelHandle event(sync().CreateEvent(false, true));
  ASSERT_TRUE(event.valid());
  // The first zero-timeout wait consumes the signal, so the second wait finds the event
  // unsignalled.
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(event.get(), 0));
  EXPECT_EQ(os::kWaitTimeout, sync().WaitForSingleObject(event.get(), 0));
  EXPECT_TRUE(sync().SetEvent(event.get()));
  // Setting and then resetting leaves the event unsignalled without any wait consuming it.
  EXPECT_TRUE(sync().ResetEvent(event.get()));
  EXPECT_EQ(os::kWaitTimeout, sync().WaitForSingleObject(event.get(), 10));
}

TEST_F(SyncContractTest, NamedMutexOpensExistingByExactName) {
  const std::wstring name = L"LinkmendContractMutex-5B1E";
  // The first create reports kErrorSuccess. Creating again with the same name returns a distinct
  // handle to the existing mutex and kErrorAlreadyExists.
  os::UniqueKernelHandle first(sync().CreateMutex(false, name));
  ASSERT_TRUE(first.valid());
  EXPECT_EQ(os::kErrorSuccess, sync().GetLastError());
  os::UniqueKernelHandle second(sync().CreateMutex(false, name));
  ASSERT_TRUE(second.valid());
  EXPECT_EQ(os::kErrorAlreadyExists, sync().GetLastError());
  EXPECT_NE(first.get(), second.get());
  // Kernel object names are case-sensitive.
  os::UniqueKernelHandle other(sync().CreateMutex(false, L"linkmendcontractmutex-5b1e"));
  ASSERT_TRUE(other.valid());
  EXPECT_EQ(os::kErrorSuccess, sync().GetLastError());
}

TEST_F(SyncContractTest, MutexIsRecursiveAndOwnedByOneThread) {
  Flag flag;
  // The test thread owns the mutex from creation. The wait below acquires it a second time, so two
  // releases are needed before another thread can take it.
  flag.mutex = sync().CreateMutex(true, L"LinkmendContractOwned-77A0");
  ASSERT_NE(nullptr, flag.mutex);
  os::UniqueKernelHandle mutex(flag.mutex);
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(flag.mutex, 0));  // recursion
  // TakeMutex releases after acquiring, so the mutex is not left abandoned when the thread ends.
  flag.releaseMutex = true;
  os::UniqueKernelHandle thread = StartThread(sync(), &TakeMutex, &flag);
  EXPECT_EQ(os::kWaitTimeout, sync().WaitForSingleObject(thread.get(), 100));
  EXPECT_TRUE(sync().ReleaseMutex(flag.mutex));
  EXPECT_EQ(os::kWaitTimeout, sync().WaitForSingleObject(thread.get(), 50));  // still held once
  EXPECT_TRUE(sync().ReleaseMutex(flag.mutex));
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(thread.get(), os::kInfinite));
  // The thread acquired the mutex normally, not abandoned.
  EXPECT_EQ(os::kWaitObject0, flag.waitResult);
  // Not the owner any more.
  EXPECT_FALSE(sync().ReleaseMutex(flag.mutex));
  EXPECT_EQ(os::kErrorNotOwner, sync().GetLastError());
}

TEST_F(SyncContractTest, TimedWaitForAnOwnedMutexTimesOutWithoutOwningIt) {
  Flag flag;
  // The test thread owns the mutex from creation, so the thread's bounded wait cannot acquire it.
  flag.mutex = sync().CreateMutex(true, L"LinkmendContractTimed-5E21");
  ASSERT_NE(nullptr, flag.mutex);
  os::UniqueKernelHandle mutex(flag.mutex);
  // Starts true, so a false value afterwards proves that TryMutexBriefly overwrote it with its
  // failed release.
  flag.releaseMutex = true;
  os::UniqueKernelHandle thread = StartThread(sync(), &TryMutexBriefly, &flag);
  // Waiting for the thread to end makes its writes to flag visible before they are read.
  ASSERT_EQ(os::kWaitObject0, sync().WaitForSingleObject(thread.get(), os::kInfinite));
  EXPECT_EQ(os::kWaitTimeout, flag.waitResult);
  EXPECT_FALSE(flag.releaseMutex);
  // Still this thread's: it releases it, and the mutex is free again.
  EXPECT_TRUE(sync().ReleaseMutex(flag.mutex));
  // The zero-timeout wait succeeds only because the mutex is free. The release that follows gives
  // it back.
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(flag.mutex, 0));
  EXPECT_TRUE(sync().ReleaseMutex(flag.mutex));
}

TEST_F(SyncContractTest, MutexOfEndedOwnerIsAcquiredAbandoned) {
  Flag flag;
  flag.mutex = sync().CreateMutex(false, L"LinkmendContractAbandoned-31C4");
  ASSERT_NE(nullptr, flag.mutex);
  os::UniqueKernelHandle mutex(flag.mutex);
  // releaseMutex is left false, so TakeMutex acquires the mutex and exits while still owning it.
  os::UniqueKernelHandle thread = StartThread(sync(), &TakeMutex, &flag);  // ends holding it
  ASSERT_EQ(os::kWaitObject0, sync().WaitForSingleObject(thread.get(), os::kInfinite));
  EXPECT_EQ(os::kWaitObject0, flag.waitResult);
  // The wait gains ownership but reports kWaitAbandoned instead of kWaitObject0, because the
  // previous owner ended while holding the mutex.
  EXPECT_EQ(os::kWaitAbandoned, sync().WaitForSingleObject(flag.mutex, os::kInfinite));
  // Now owned normally by this thread.
  EXPECT_TRUE(sync().ReleaseMutex(flag.mutex));
  EXPECT_EQ(os::kWaitObject0, sync().WaitForSingleObject(flag.mutex, 0));
  EXPECT_TRUE(sync().ReleaseMutex(flag.mutex));
}

TEST_F(SyncContractTest, ClosedHandleIsRejected) {
  os::Handle event = sync().CreateEvent(true, false);
  ASSERT_NE(nullptr, event);
  // After the close, the same handle value must be refused with kErrorInvalidHandle.
  EXPECT_TRUE(sync().CloseHandle(event));
  EXPECT_FALSE(sync().SetEvent(event));
  EXPECT_EQ(os::kErrorInvalidHandle, sync().GetLastError());
}

TEST_F(SyncContractTest, UniqueHandleKeepsLastError) {
  {
    os::UniqueKernelHandle event(sync().CreateEvent(true, false));
    // The wrapper's destructor closes the event after this call. Reading 1234 afterwards shows
    // that the close does not change the last error.
    sync().SetLastError(1234);
  }
  EXPECT_EQ(1234u, sync().GetLastError());
}

TEST_F(SyncContractTest, TickCountAdvancesAcrossSleep) {
  const std::uint32_t before = clock().GetTickCount();
  clock().Sleep(200);
  // Unsigned subtraction stays correct even if the tick count wraps between the two reads.
  const std::uint32_t elapsed = clock().GetTickCount() - before;
  // GetTickCount has a resolution of one scheduler tick (up to 16 ms) on Windows.
  EXPECT_GE(elapsed, 184u);
}

}  // namespace
}  // namespace contract
