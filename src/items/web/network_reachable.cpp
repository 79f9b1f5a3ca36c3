#include "items/web/network_reachable.h"

#include <atomic>

#include "os/machine.h"

namespace QV {
namespace {

// Written and read on the worker thread only; atomic so that a test's reset from another thread
// is not a data race.
std::atomic<bool> g_networkReachable{false};

void ResetNetworkReachable() { g_networkReachable.store(false, std::memory_order_relaxed); }

}  // namespace

bool IsNetworkReachable() { return g_networkReachable.load(std::memory_order_relaxed); }

void SetNetworkReachable(bool reachable) {
  static const bool registered = (os::testing::RegisterStateReset(&ResetNetworkReachable), true);
  (void)registered;
  g_networkReachable.store(reachable, std::memory_order_relaxed);
}

}  // namespace QV
