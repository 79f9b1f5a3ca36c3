// Thread ids on the simulated machine follow Windows: an id is free again only once its thread
// has ended and its handle is closed, and may then go to the next thread created.
#include "os/sim/sim_kernel.h"

#include <gtest/gtest.h>

#include "os/types.h"

namespace os {
namespace sim {
namespace {

std::uint32_t Body(void*) { return 0; }

TEST(SimKernelTest, ThreadIdIsReusedOnlyAfterTheThreadEndedAndItsHandleIsClosed) {
  SimKernel kernel(ClockMode::kReal, 0);
  std::uint32_t first = 0;
  Handle thread = kernel.BeginThreadSuspended(&Body, nullptr, &first);
  ASSERT_NE(nullptr, thread);

  // Not started yet: its object lives, so its id stays taken.
  std::uint32_t id = 0;
  Handle other = kernel.BeginThreadSuspended(&Body, nullptr, &id);
  EXPECT_NE(first, id);
  kernel.ResumeThread(other);
  kernel.WaitForSingleObject(other, kInfinite);
  kernel.CloseHandle(other);

  // Ended, but its handle is still open.
  kernel.ResumeThread(thread);
  EXPECT_EQ(kWaitObject0, kernel.WaitForSingleObject(thread, kInfinite));
  Handle third = kernel.BeginThreadSuspended(&Body, nullptr, &id);
  EXPECT_NE(first, id);

  // Ended and closed: the id goes to the next thread.
  kernel.CloseHandle(thread);
  Handle fourth = kernel.BeginThreadSuspended(&Body, nullptr, &id);
  EXPECT_EQ(first, id);

  for (Handle h : {third, fourth}) {
    kernel.ResumeThread(h);
    kernel.WaitForSingleObject(h, kInfinite);
    kernel.CloseHandle(h);
  }
}

}  // namespace
}  // namespace sim
}  // namespace os
