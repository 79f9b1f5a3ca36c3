/*
 * Tests the web reachability item on a simulated machine. Check reports the probe fault until
 * hosts answer. Repair launches regsvr32 only on its first call and sends a probe only when it is
 * given a check fault.
 */
#include "items/web/url_test_item.h"

#include <gtest/gtest.h>

#include "items/item_table.h"
#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimWeb;

constexpr const wchar_t* kRegsvr32 = L"C:\\windows\\system32\\regsvr32.exe";

// Seeded with 0xdead, so a Check that never writes its word fails the comparison.
std::uint32_t Check() {
  std::uint32_t fault = 0xdead;
  CreateNetFixItem(kItemUrlTest)->Check(&fault);
  return fault;
}

std::uint32_t Repair(std::uint32_t checkFault) {
  std::uint32_t result = 0xdead;
  CreateNetFixItem(kItemUrlTest)->Repair(checkFault, &result);
  return result;
}

TEST(UrlTestItemTest, CheckReportsWhetherTheWebAnswers) {
  ScopedMachineForTesting machine;
  EXPECT_EQ(QVNetFixURLTest::kProbeFailed, Check());
  // Any response counts as reachable, even a 503 status.
  machine->sim_web().SetAllHostsAnswer({SimWeb::HostAnswer::kResponds, 503});
  EXPECT_EQ(0u, Check());
  // Each of the two Check calls sends exactly one request.
  EXPECT_EQ(2u, machine->sim_web().requests().size());
}

TEST(UrlTestItemTest, RepairReRegistersOncePerModuleLoadAndProbesOnlyAfterAFault) {
  ScopedMachineForTesting machine;
  machine->sim_version().SetVersionEx(6, 1, 7601);
  // regsvr32 is added so the re-registration has a program to launch.
  machine->sim_shell().AddFile(kRegsvr32);

  // Nothing was wrong: the components are re-registered, and no probe is sent.
  EXPECT_EQ(0u, Repair(0));
  const std::size_t launches = machine->sim_shell().launches().size();
  EXPECT_GT(launches, 0u);
  for (const auto& launch : machine->sim_shell().launches()) EXPECT_EQ(kRegsvr32, launch.file);
  EXPECT_TRUE(machine->sim_web().requests().empty());

  // Later repairs of the same load do not re-register; they probe once each.
  EXPECT_EQ(QVNetFixURLTest::kProbeFailed, Repair(QVNetFixURLTest::kProbeFailed));
  machine->sim_web().SetAllHostsAnswer({SimWeb::HostAnswer::kResponds, 200});
  EXPECT_EQ(0u, Repair(QVNetFixURLTest::kProbeFailed));
  // No new launches after the first repair, and one probe for each faulted repair.
  EXPECT_EQ(launches, machine->sim_shell().launches().size());
  EXPECT_EQ(2u, machine->sim_web().requests().size());
}

}  // namespace
}  // namespace QV
