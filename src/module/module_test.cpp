/*
 * Tests the module object the host gets from CreateObject. Each test runs on a simulated machine
 * from ScopedMachineForTesting, whose kernel counts started threads and open thread handles.
 * CreateObject must refuse a null output pointer and any identifier that differs from
 * IID_ILinkmendModule in one byte. Each call must return an independent object holding one
 * reference. The module tests call Start, Stop, SetStopFlag, SetCallback and Initialize in orders
 * a host might use, with and without an operator, and require that a final Release leaves no
 * worker code running and no thread handle open.
 */
#include "module/module.h"

#include <cstring>

#include <gtest/gtest.h>

#include "linkmend/linkmend.h"
#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// Creates a module through the host entry point and casts down through ILinkmendModule, the
// interface CreateObject hands out, so the test can reach operater; the caller owns the one
// reference.
QVLinkmendModule* NewModule() {
  void* out = nullptr;
  EXPECT_TRUE(CreateObject(&IID_ILinkmendModule, &out));
  return static_cast<QVLinkmendModule*>(static_cast<ILinkmendModule*>(out));
}

// Counts records and releases each one at once, because Send hands over every record with one
// reference that the callback then owns.
class NullCallback final : public ILinkmendCallback {
 public:
  void OnProgress(QVLinkmendData* data) override {
    ++records;
    data->Release();
  }
  int records = 0;
};

TEST(CreateObjectTest, RefusesNullOutAndAnyWrongByte) {
  ScopedMachineForTesting machine;
  EXPECT_FALSE(CreateObject(&IID_ILinkmendModule, nullptr));
  for (std::size_t i = 0; i < sizeof(LinkmendIid); ++i) {
    LinkmendIid wrong = IID_ILinkmendModule;
    // Flips the high bit of one byte at a time, so every byte of the identifier must take part in
    // the comparison.
    reinterpret_cast<unsigned char*>(&wrong)[i] ^= 0x80;
    // out starts at a known non-null value, so the next check shows that a refused call leaves it
    // untouched.
    void* out = &wrong;
    EXPECT_FALSE(CreateObject(&wrong, &out)) << "byte " << i;
    EXPECT_EQ(static_cast<void*>(&wrong), out) << "byte " << i;
  }
}

TEST(CreateObjectTest, EachCallCreatesAnIndependentModuleWithOneReference) {
  ScopedMachineForTesting machine;
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_TRUE(CreateObject(&IID_ILinkmendModule, &first));
  ASSERT_TRUE(CreateObject(&IID_ILinkmendModule, &second));
  EXPECT_NE(first, second);
  ILinkmendModule* module = static_cast<ILinkmendModule*>(first);
  EXPECT_EQ(1, module->GetRefCount());
  EXPECT_EQ(1, module->AddRef());  // the count before the increment
  EXPECT_EQ(2, module->GetRefCount());
  // Unlike AddRef, Release returns the count after the decrement.
  EXPECT_EQ(1, module->Release());
  EXPECT_EQ(1, module->GetRefCount());
  EXPECT_EQ(0, module->Release());
  EXPECT_EQ(0, static_cast<ILinkmendModule*>(second)->Release());
}

// Without Initialize or SetCallback there is no operator: Start returns false, StrongRepair
// returns 8 without calling ResetNetStack, and Stop and SetStopFlag return at once, so no thread
// is started.
TEST(LinkmendModuleTest, OperationsBeforeAnyOperator) {
  ScopedMachineForTesting machine;
  QVLinkmendModule* module = NewModule();
  EXPECT_FALSE(module->Start(0));
  EXPECT_EQ(8, module->StrongRepair());
  module->Stop();
  module->SetStopFlag(true);
  EXPECT_EQ(nullptr, module->operater());
  EXPECT_EQ(0u, machine->kernel().ThreadsStarted());
  module->Release();
}

// SetCallback creates the operator through EnsureOperator, with mode -1 and the stop flag clear; a
// later Initialize finds it and keeps the same object, and a null callback is stored like any
// other.
TEST(LinkmendModuleTest, SetCallbackCreatesTheOperatorThatInitializeKeeps) {
  ScopedMachineForTesting machine;
  QVLinkmendModule* module = NewModule();
  NullCallback callback;
  module->SetCallback(&callback);
  QVLinkmendOperater* created = module->operater();
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(&callback, created->Callback());
  EXPECT_EQ(-1, created->Mode());
  EXPECT_FALSE(created->StopFlag());
  EXPECT_EQ(0, module->Initialize());
  EXPECT_EQ(created, module->operater());
  module->SetCallback(nullptr);
  EXPECT_EQ(nullptr, created->Callback());
  module->Release();
}

TEST(LinkmendModuleTest, StartClearsTheStopFlagAndStoresTheMode) {
  ScopedMachineForTesting machine;
  QVLinkmendModule* module = NewModule();
  NullCallback callback;
  module->Initialize();
  module->SetCallback(&callback);
  module->SetStopFlag(true);
  // 77 matches no case in Run, yet Start still clears the flag set just before and stores the
  // mode.
  ASSERT_TRUE(module->Start(77));
  EXPECT_FALSE(module->operater()->StopFlag());
  EXPECT_EQ(77, module->operater()->Mode());
  module->Stop();
  // A mode that is no pass ends the worker at once, without a record; the next Start works.
  EXPECT_TRUE(module->Start(3));
  module->Stop();
  EXPECT_EQ(0, callback.records);
  // Each successful Start begins a new thread, so the two Starts count two.
  EXPECT_EQ(2u, machine->kernel().ThreadsStarted());
  module->Release();
}

// Stop sets the flag only when a worker is running; with none it returns before touching the flag,
// so whatever SetStopFlag left stays.
TEST(LinkmendModuleTest, StopWithNothingRunningLeavesTheStopFlag) {
  ScopedMachineForTesting machine;
  QVLinkmendModule* module = NewModule();
  module->Initialize();
  module->SetStopFlag(true);
  module->Stop();
  EXPECT_TRUE(module->operater()->StopFlag());
  module->SetStopFlag(false);
  module->Stop();
  EXPECT_FALSE(module->operater()->StopFlag());
  module->Release();
}

// A refused thread creation makes StartThread return false, and nothing left behind keeps a later
// Start from working.
TEST(LinkmendModuleTest, StartFailsWhenTheThreadCannotBeCreatedAndWorksLater) {
  ScopedMachineForTesting machine;
  QVLinkmendModule* module = NewModule();
  module->Initialize();
  machine->kernel().FailThreadCreation(true);
  EXPECT_FALSE(module->Start(0));
  machine->kernel().FailThreadCreation(false);
  EXPECT_TRUE(module->Start(9));
  module->Stop();
  module->Release();
}

// The module destructor calls WaitForWorker, which joins the thread and waits for the finished
// thread to leave; the test expects no thread handle to stay open afterwards.
TEST(LinkmendModuleTest, FinalReleaseWaitsForTheFinishedWorkerToLeave) {
  ScopedMachineForTesting machine;
  QVLinkmendModule* module = NewModule();
  NullCallback callback;
  module->SetCallback(&callback);
  ASSERT_TRUE(module->Start(42));
  // No Stop: the final Release itself makes sure no worker code runs afterwards.
  module->Release();
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());
}

// Once a stopped worker's handle is closed, the system may give its id to another thread. A host
// thread that gets it and drops the last reference is not the worker: the module goes at once.
TEST(LinkmendModuleTest, FinalReleaseOnAThreadWithAFinishedWorkersIdDestroysTheModule) {
  ScopedMachineForTesting machine;
  os::Sync& sync = machine->sync();
  QVLinkmendModule* module = NewModule();
  // Records the worker's thread id from inside OnProgress, so the test can compare it with the
  // host thread's id.
  struct WorkerIdCallback final : ILinkmendCallback {
    void OnProgress(QVLinkmendData* data) override {
      workerId = os::CurrentMachine().sync().GetCurrentThreadId();
      data->Release();
    }
    std::uint32_t workerId = 0;
  } callback;
  module->SetCallback(&callback);
  ASSERT_TRUE(module->Start(0));
  module->Stop();  // waits for the worker and closes its handle
  QVThread* worker = module->operater()->thread();
  worker->AddRef();  // kept past the module, to see whether the module still holds it
  // One reference belongs to the module; once the module is destroyed, only the test's remains.
  ASSERT_EQ(2, worker->GetRefCount());

  std::uint32_t hostId = 0;
  // Created suspended, so its id can be compared before it runs Release.
  os::Handle host = sync.BeginThreadSuspended(
      [](void* m) -> std::uint32_t { return static_cast<std::uint32_t>(static_cast<QVLinkmendModule*>(m)->Release()); },
      module, &hostId);
  ASSERT_NE(nullptr, host);
  ASSERT_EQ(callback.workerId, hostId);  // the machine reused the finished worker's id
  sync.ResumeThread(host);
  // The host thread's Release has run to its end here; the module must have been destroyed by it
  // rather than left for a worker that has already finished.
  EXPECT_EQ(os::kWaitObject0, sync.WaitForSingleObject(host, os::kInfinite));
  sync.CloseHandle(host);

  EXPECT_EQ(1, worker->GetRefCount()) << "the module outlived its final Release";
  worker->Release();
}

TEST(LinkmendDataTest, NewRecordHasTheDefaultsAndFreesItselfOnLastRelease) {
  // Made with new, as Send makes it, because its last Release frees it.
  QVLinkmendData* data = new QVLinkmendData();
  EXPECT_EQ(0, data->GetRefCount());
  EXPECT_FALSE(data->progress.last);
  EXPECT_EQ(0, data->progress.percent);
  EXPECT_EQ(1, data->progress.pace);
  EXPECT_EQ(0, data->result.kind);
  EXPECT_EQ(-1, data->result.state);
  EXPECT_EQ(0, data->result.itemId);
  EXPECT_EQ(0, data->result.code);
  EXPECT_EQ(0, data->result.flags);
  EXPECT_EQ(0, data->result.tally);
  EXPECT_EQ(0, data->result.extra);
  // For this record AddRef returns the count after the increment, and Release the count after the
  // decrement.
  EXPECT_EQ(1, data->AddRef());
  EXPECT_EQ(2, data->AddRef());
  EXPECT_EQ(1, data->Release());
  EXPECT_EQ(0, data->Release());  // freed here; AddressSanitizer reports a leak otherwise
}

}  // namespace
}  // namespace QV
