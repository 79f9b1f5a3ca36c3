/*
 * Checks the item table's edges through scripted items. Ids outside 0..6 are refused. Unknown ids
 * log one line, report zero and never reach an item. MyOutput drops a null text.
 */
#include "items/item_table.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "items/net_fix_item_util.h"
#include "support/log.h"
#include "testing/pass_test_support.h"

namespace QV {
namespace {

TEST(ItemTableTest, CreateNetFixItemRefusesIdsOutsideTheTable) {
  os::sim::ScopedMachineForTesting machine;
  testing::ItemScript script;
  testing::ScopedScriptedItems items(&script);
  // INT32_MIN and -1 exercise the unsigned compare; 7 is the first id past the table.
  for (std::int32_t id : {7, -1, 1000, INT32_MIN, INT32_MAX}) EXPECT_FALSE(CreateNetFixItem(id)) << id;
  RefPtr<INetFixItem> item = CreateNetFixItem(6);
  ASSERT_TRUE(item);
  // One reference: the factory's, adopted without an extra AddRef.
  EXPECT_EQ(1, item->GetRefCount());
}

TEST(ItemTableTest, UnknownRowLogsAndCountsAsSound) {
  os::sim::ScopedMachineForTesting machine;
  testing::ItemScript script;
  testing::ScopedScriptedItems items(&script);
  QV::testing::ScopedLogCapture log;
  ItemSlots slots;
  ResetSlots(slots);
  // Starts at 5 so that the test sees the zeroing.
  std::uint32_t fault = 5;
  CheckItem(slots, 9, &fault);
  EXPECT_EQ(0u, fault);
  std::uint32_t result = 5;
  RepairItem(slots, -3, 0x4, &result);
  EXPECT_EQ(0u, result);
  EXPECT_EQ((std::vector<std::wstring>{L"错误的检测类型\r\n", L"错误的修复类型\r\n"}), log.messages());
  EXPECT_TRUE(script.calls.empty());
}

TEST(ItemTableTest, MyOutputIgnoresNull) {
  QV::testing::ScopedLogCapture log;
  ReportStep(3, false, false);
  QV::QVNetFixItemUtil::MyOutput(nullptr);
  EXPECT_EQ(std::vector<std::wstring>{L"第 3 步修复：结束\r\n"}, log.messages());
}

}  // namespace
}  // namespace QV
