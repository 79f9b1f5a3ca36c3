// Host threads calling the module while passes run, and records released on other threads.
// Run under ThreadSanitizer by scripts/test.sh, as is every unit and contract test.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "module/module.h"
#include "os/sim/sim_machine.h"
#include "testing/pass_test_support.h"

namespace QV {
namespace {

// Hands every record to another thread, which releases it.
class HandOffCallback final : public ILinkmendCallback {
 public:
  void OnProgress(QVLinkmendData* data) override {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(data);
    ++received;
  }
  void ReleaseSome() {
    std::vector<QVLinkmendData*> taken;
    {
      std::lock_guard<std::mutex> hold(lock_);
      taken.swap(pending_);
    }
    for (QVLinkmendData* data : taken) {
      EXPECT_EQ(1, data->GetRefCount());
      data->Release();
      ++released;
    }
  }
  std::atomic<int> received{0};
  std::atomic<int> released{0};

 private:
  std::mutex lock_;
  std::vector<QVLinkmendData*> pending_;
};

TEST(ModuleConcurrencyTest, HostThreadsStartStopAndReleaseWhilePassesRun) {
  os::sim::ScopedMachineForTesting machine;
  testing::ItemScript script;
  script.faults[2] = 0x20;
  script.faults[5] = 0x1;
  testing::ScopedScriptedItems items(&script);
  HandOffCallback callback;
  QVLinkmendModule* module = testing::NewModule();
  ASSERT_NE(nullptr, module);
  module->SetCallback(&callback);

  std::atomic<bool> done{false};
  std::thread releaser([&] {
    while (!done.load()) {
      callback.ReleaseSome();
      std::this_thread::yield();
    }
  });
  std::thread starter([&] {
    const std::int32_t modes[] = {0, 2, 4, 0, 2, 9};
    for (int i = 0; i < 60; ++i) module->Start(modes[i % 6]);
  });
  std::thread stopper([&] {
    for (int i = 0; i < 60; ++i) {
      module->SetStopFlag(i % 3 == 0);
      if (i % 10 == 0) module->Stop();
      std::this_thread::yield();
    }
  });
  // Joined outside the simulated kernel: a thread blocked in a plain join would hold the virtual
  // clock still, and a pass sleeping out its one-second minimum would never wake.
  machine->kernel().UnregisterCurrentThread();
  starter.join();
  stopper.join();
  machine->kernel().RegisterCurrentThread();
  // Released with a pass possibly still running: the module waits for its worker.
  module->Release();
  machine->kernel().WaitForAllThreads();
  done.store(true);
  releaser.join();
  callback.ReleaseSome();
  EXPECT_EQ(callback.received.load(), callback.released.load());
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());
}

}  // namespace
}  // namespace QV
