// Host threads driving one module while its passes run: Start, Stop, SetStopFlag and SetCallback
// from several threads, and the final Release with a pass under way. Passes must never overlap,
// a Start made while a pass runs is refused, and every record reaches the host once and is
// released once, by the host. Also run under ThreadSanitizer.
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "module/module.h"
#include "os/sim/sim_machine.h"
#include "testing/pass_test_support.h"

namespace QV {
namespace {

// Keeps every record it receives; the records are released at the end of the test.
class HoldingCallback final : public ILinkmendCallback {
 public:
  void OnProgress(QVLinkmendData* data) override {
    std::lock_guard<std::mutex> hold(lock_);
    // The module holds no reference of its own once the record is handed over.
    if (data->GetRefCount() != 1) ++wrongCounts_;
    held_.push_back(data);
  }
  std::vector<QVLinkmendData*> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<QVLinkmendData*> taken;
    taken.swap(held_);
    return taken;
  }
  int wrongCounts() {
    std::lock_guard<std::mutex> hold(lock_);
    return wrongCounts_;
  }

 private:
  std::mutex lock_;
  std::vector<QVLinkmendData*> held_;
  int wrongCounts_ = 0;
};

// Counts item calls in progress: more than one at a time means two passes overlap.
class OverlapDetector {
 public:
  void Inside(std::uint32_t sleepMs) {
    if (inside_.fetch_add(1) != 0) ++overlaps_;
    os::CurrentMachine().clock().Sleep(sleepMs);
    inside_.fetch_sub(1);
    ++calls_;
  }
  int overlaps() const { return overlaps_.load(); }
  int calls() const { return calls_.load(); }

 private:
  std::atomic<int> inside_{0};
  std::atomic<int> overlaps_{0};
  std::atomic<int> calls_{0};
};

TEST(ModuleStressTest, HostThreadsNeverMakePassesOverlapAndEveryRecordIsReleasedOnce) {
  os::sim::ScopedMachineForTesting machine;
  testing::ItemScript script;
  script.faults[1] = 0x2;
  script.faults[4] = 0x1;
  script.faults[5] = 0x1;
  testing::ScopedScriptedItems items(&script);
  QVLinkmendModule* module = testing::NewModule();
  ASSERT_NE(nullptr, module);
  module->Initialize();
  HoldingCallback callbacks[2];
  module->SetCallback(&callbacks[0]);

  OverlapDetector detector;
  // While a pass runs, another host thread's Start must be refused. Probed from inside the pass,
  // until the final Release has begun (a host never calls the module after that).
  std::mutex hostGate;
  bool released = false;
  std::atomic<int> refusedInPass{0};
  std::atomic<int> acceptedInPass{0};
  script.onCheck = [&](std::int32_t id) {
    detector.Inside(40);
    if (id != 2) return;
    std::lock_guard<std::mutex> hold(hostGate);
    if (released) return;
    bool started = false;
    std::thread host([&] { started = module->Start(0); });
    host.join();
    ++(started ? acceptedInPass : refusedInPass);
  };
  script.onRepair = [&](std::int32_t) { detector.Inside(40); };

  // One whole check pass first, so the refusal is probed at least once whatever the race does.
  ASSERT_TRUE(module->Start(0));
  module->operater()->thread()->Join();
  ASSERT_EQ(1, refusedInPass.load());

  std::atomic<int> accepted{0};
  std::thread starter([&] {
    const std::int32_t modes[] = {0, 2, 4, 0, 2, 0};
    for (int i = 0; i < 120; ++i) {
      if (module->Start(modes[i % 6])) ++accepted;
      std::this_thread::yield();
    }
  });
  std::thread stopper([&] {
    for (int i = 0; i < 60; ++i) {
      module->SetStopFlag(i % 4 == 0);
      if (i % 15 == 0) module->Stop();
      std::this_thread::yield();
    }
  });
  std::thread switcher([&] {
    for (int i = 0; i < 120; ++i) {
      module->SetCallback(i % 5 == 4 ? nullptr : &callbacks[i % 2]);
      std::this_thread::yield();
    }
    module->SetCallback(&callbacks[0]);
  });
  // Joined outside the simulated kernel: a registered thread blocked in a plain join would hold
  // the virtual clock still while the passes sleep.
  machine->kernel().UnregisterCurrentThread();
  starter.join();
  stopper.join();
  switcher.join();
  machine->kernel().RegisterCurrentThread();
  // The final Release with a pass under way: it waits for the worker.
  const bool lastStarted = module->Start(0);
  {
    std::lock_guard<std::mutex> hold(hostGate);
    released = true;
  }
  module->Release();
  machine->kernel().WaitForAllThreads();

  EXPECT_EQ(0, detector.overlaps());
  EXPECT_GT(detector.calls(), 0);
  EXPECT_GT(accepted.load() + (lastStarted ? 1 : 0), 0);
  EXPECT_EQ(0, acceptedInPass.load());
  EXPECT_EQ(0u, machine->kernel().OpenThreadHandleCount());

  // Each record was handed over once (held records are never freed, so an address seen twice is
  // one record sent twice) and the host's release is its last: it goes from 1 to 0.
  std::set<QVLinkmendData*> seen;
  int records = 0;
  for (HoldingCallback& callback : callbacks) {
    EXPECT_EQ(0, callback.wrongCounts());
    for (QVLinkmendData* data : callback.Take()) {
      EXPECT_TRUE(seen.insert(data).second);
      EXPECT_EQ(1, data->GetRefCount());
      EXPECT_EQ(0, data->Release());
      ++records;
    }
  }
  EXPECT_GT(records, 0);
}

}  // namespace
}  // namespace QV
