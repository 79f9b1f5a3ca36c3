#include "os/unique_handle.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/sim/sim_machine.h"

namespace os {
namespace {

// Records every close, so a test sees what an owner closed and when.
struct RecordingTraits {
  using Value = int;
  static std::vector<int>& closed() {
    static std::vector<int> values;
    return values;
  }
  static Value None() { return 0; }
  static bool IsNone(Value value) { return value == 0; }
  static void Close(Value value) { closed().push_back(value); }
};
using RecordingHandle = UniqueHandle<RecordingTraits>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingTraits::closed().clear(); }
  sim::ScopedMachineForTesting machine_;
};

// Stands for a seam call with an out-parameter: writes value when it succeeds, nothing otherwise.
bool OpenInto(int value, int* out) {
  if (value == 0) return false;
  *out = value;
  return true;
}

TEST_F(UniqueHandleTest, ResetToTheHeldValueKeepsItOpen) {
  {
    RecordingHandle handle(5);
    handle.reset(handle.get());
    EXPECT_TRUE(RecordingTraits::closed().empty());
    EXPECT_EQ(5, handle.get());
  }
  EXPECT_EQ(std::vector<int>{5}, RecordingTraits::closed());
}

TEST_F(UniqueHandleTest, ReceiverHandsTheCallsResultToTheOwner) {
  RecordingHandle handle(3);
  EXPECT_TRUE(OpenInto(7, handle.receive()));
  EXPECT_EQ(7, handle.get());
  EXPECT_EQ(std::vector<int>{3}, RecordingTraits::closed());

  // A failed call leaves the out-parameter untouched: the owner ends up empty, not with a stale value.
  EXPECT_FALSE(OpenInto(0, handle.receive()));
  EXPECT_FALSE(handle.valid());
  EXPECT_EQ((std::vector<int>{3, 7}), RecordingTraits::closed());
}

TEST_F(UniqueHandleTest, ClosingKeepsTheCallersLastError) {
  RecordingHandle handle(9);
  machine_->sync().SetLastError(87);
  handle.reset();
  EXPECT_EQ(87u, machine_->sync().GetLastError());
  EXPECT_EQ(std::vector<int>{9}, RecordingTraits::closed());
}

}  // namespace
}  // namespace os
