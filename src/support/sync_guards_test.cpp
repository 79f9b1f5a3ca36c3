/*
 * Tests MutexGuard on a simulated machine in two cases: a mutex abandoned by a thread that ended
 * while holding it, and a record with no mutex at all.
 */
#include "support/sync_guards.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "os/unique_handle.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// Takes the mutex and returns without releasing it, so the mutex is abandoned when the thread
// ends.
std::uint32_t HoldMutexAndEnd(void* arg) {
  os::CurrentMachine().sync().WaitForSingleObject(static_cast<MutexRecord*>(arg)->mutex.get(), os::kInfinite);
  return 0;
}

TEST(MutexGuardTest, AbandonedMutexCountsAsAcquired) {
  ScopedMachineForTesting machine;
  MutexRecord record;
  record.mutex.reset(machine->sync().CreateMutex(false, L"guard-test"));
  std::uint32_t id = 0;
  os::UniqueKernelHandle owner(machine->sync().BeginThreadSuspended(&HoldMutexAndEnd, &record, &id));
  machine->sync().ResumeThread(owner.get());
  // Waiting for the thread to end ensures the mutex is abandoned before the guard waits.
  machine->sync().WaitForSingleObject(owner.get(), os::kInfinite);
  {
    MutexGuard guard(&record, os::kInfinite);
    EXPECT_TRUE(guard.acquired());
    EXPECT_TRUE(record.held);
  }
  EXPECT_FALSE(record.held);
  // Released by the guard: another acquisition succeeds normally.
  EXPECT_EQ(os::kWaitObject0, machine->sync().WaitForSingleObject(record.mutex.get(), 0));
  machine->sync().ReleaseMutex(record.mutex.get());
}

TEST(MutexGuardTest, MissingMutexIsNotAcquired) {
  ScopedMachineForTesting machine;
  MutexRecord record;
  // With no mutex in the record, the guard gives up without waiting, so it neither acquires nor
  // times out.
  MutexGuard guard(&record, os::kInfinite);
  EXPECT_FALSE(guard.acquired());
  EXPECT_FALSE(guard.timedOut());
  EXPECT_FALSE(record.held);
}

}  // namespace
}  // namespace QV
