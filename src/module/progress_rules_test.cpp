/*
 * Pins the percent and pace values hosts read: the check percent for items 0 to 6, started and
 * finished, and the repair percent and pace for one to seven queued faults.
 */
#include "module/progress_rules.h"

#include <gtest/gtest.h>

namespace QV {
namespace {

TEST(ProgressRulesTest, CheckPercentByItem) {
  const int started[] = {8, 24, 40, 56, 72, 88, 98};
  const int finished[] = {16, 32, 48, 64, 80, 96, 113};
  for (int item = 0; item < 7; ++item) {
    EXPECT_EQ(started[item], CheckPercent(item, true)) << item;
    EXPECT_EQ(finished[item], CheckPercent(item, false)) << item;
  }
}

TEST(ProgressRulesTest, RepairPercentAndPaceByQueuedFaults) {
  struct Row {
    std::size_t queued;
    int started;
    int pace;
  };
  // With queued 2 the divisor is 3, so the started percent is 100 / 3 = 33, and the pace is 7 / 2
  // + 0.5 = 4 after truncation; queued 1 is the special case 98.
  const Row rows[] = {{1, 98, 7}, {2, 33, 4}, {3, 20, 2}, {4, 14, 2}, {5, 11, 1}, {6, 9, 1}, {7, 7, 1}};
  for (const Row& row : rows) {
    EXPECT_EQ(row.started, RepairStartedPercent(row.queued)) << row.queued;
    EXPECT_EQ(row.pace, RepairPace(row.queued)) << row.queued;
    EXPECT_EQ(0, RepairFinishedPercent(row.queued)) << row.queued;
  }
  EXPECT_EQ(100, RepairFinishedPercent(0));
  EXPECT_EQ(100, RepairPace(0));
}

}  // namespace
}  // namespace QV
