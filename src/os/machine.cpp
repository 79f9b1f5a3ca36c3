// Operating system independent code only.
#include "os/machine.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace os {
namespace {

// The test override of the current machine; null means CurrentMachine falls back to the backend's
// DefaultMachine. The release store in SetCurrentMachine pairs with the acquire load, so a thread
// that sees the pointer also sees the machine fully built.
std::atomic<Machine*> g_override{nullptr};

// A function-local static, built on first use, so a reset can be registered from another static's
// initializer whatever the initialization order.
std::mutex& ResetsLock() {
  static std::mutex lock;
  return lock;
}

std::vector<testing::StateReset>& Resets() {
  static std::vector<testing::StateReset> resets;
  return resets;
}

}  // namespace

Machine& CurrentMachine() {
  Machine* machine = g_override.load(std::memory_order_acquire);
  return machine != nullptr ? *machine : DefaultMachine();
}

namespace testing {

void SetCurrentMachine(Machine* machine) { g_override.store(machine, std::memory_order_release); }

void RegisterStateReset(StateReset reset) {
  std::lock_guard<std::mutex> hold(ResetsLock());
  // A duplicate is ignored, so a reset registered more than once still runs once per
  // RunStateResets.
  for (StateReset known : Resets()) {
    if (known == reset) return;
  }
  Resets().push_back(reset);
}

void RunStateResets() {
  std::vector<StateReset> resets;
  {
    std::lock_guard<std::mutex> hold(ResetsLock());
    // Copies the list under the lock and runs it unlocked, so a reset that registers another reset
    // does not block on this non-recursive mutex.
    resets = Resets();
  }
  for (StateReset reset : resets) reset();
}

}  // namespace testing
}  // namespace os
