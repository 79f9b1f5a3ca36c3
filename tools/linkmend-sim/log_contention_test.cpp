// A whole check pass of the module's own items with every statement logged (level 5, to the file)
// while another process holds the log file's mutex: the pass pays one 5 s wait, not one per
// statement.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine_builder.h"
#include "os/sim/sim_machine.h"
#include "pass_driver.h"
#include "testing/mutex_holder.h"

namespace linkmend_sim {
namespace {

constexpr const wchar_t* kLogConfig = L"c:\\OrvoAvScan\\OrvoLog.xml";
constexpr const wchar_t* kLogMutex = L"host.exeA648F790-9820-4172-BAE3-9D01B2FCC055";

std::uint32_t CheckPassMs(bool mutexHeldElsewhere) {
  os::sim::ScopedMachineForTesting current(os::sim::ClockMode::kVirtual);
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ReadScenario("{}", &scenario, &error)) << error;
  BuildMachine(scenario, std::string(), &current.machine());
  current->sim_system().SetExecutablePath(L"C:\\Program Files\\Orvo\\host.exe");
  current->sim_files().PutFile(kLogConfig, R"(<Root><Global LogLevel="5" LogToFile="1"/></Root>)");
  std::unique_ptr<QV::testing::NamedMutexHolder> holder;
  if (mutexHeldElsewhere) holder = std::make_unique<QV::testing::NamedMutexHolder>(kLogMutex);
  std::vector<PassRecords> passes;
  EXPECT_TRUE(RunCommand("check", &passes));
  EXPECT_EQ(1u, passes.size());
  return passes.empty() ? 0 : passes[0].endTick - passes[0].startTick;
}

TEST(LogContentionTest, AHeldLogMutexCostsACheckPassOneWait) {
  const std::uint32_t free = CheckPassMs(false);
  EXPECT_LE(free, 7100u);
  EXPECT_LE(CheckPassMs(true), free + 5000u);
}

}  // namespace
}  // namespace linkmend_sim
