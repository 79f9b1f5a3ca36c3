// A whole check pass of the module's own items with every statement logged (level 5, to the file)
// while another process holds the log file's mutex: the pass pays one 5 s wait, not one per
// statement.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "machine_builder.h"
#include "os/sim/sim_machine.h"
#include "pass_driver.h"
#include "testing/mutex_holder.h"

namespace linkmend_sim {
namespace {

constexpr const wchar_t* kLogConfig = L"c:\\OrvoAvScan\\OrvoLog.xml";
constexpr const wchar_t* kLogMutex = L"host.exeA648F790-9820-4172-BAE3-9D01B2FCC055";

struct CheckPass {
  std::uint32_t ms = 0;
  std::string log;  // the log file's bytes
};

CheckPass RunCheckPass(bool mutexHeldElsewhere) {
  os::sim::ScopedMachineForTesting current(os::sim::ClockMode::kVirtual);
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ReadScenario("{}", &scenario, &error)) << error;
  BuildMachine(scenario, std::string(), &current.machine());
  current->sim_system().SetExecutablePath(L"C:\\Program Files\\Orvo\\host.exe");
  current->sim_files().PutFile(kLogConfig, R"(<Root><Global LogLevel="5" LogToFile="1"/></Root>)");
  std::unique_ptr<QV::testing::NamedMutexHolder> holder;
  if (mutexHeldElsewhere) holder = std::make_unique<QV::testing::NamedMutexHolder>(kLogMutex);
  QV::report::Run run;
  RunCommand(QV::driver::CommandRequest(), &run);
  EXPECT_EQ(1u, run.passes.size());
  CheckPass pass;
  if (!run.passes.empty()) {
    EXPECT_TRUE(run.passes[0].complete);
    pass.ms = run.passes[0].elapsedMs;
  }
  holder.reset();
  for (const std::wstring& path : current->sim_files().ListTree(L"C:\\OrvoAvScan\\Log\\host.exe")) {
    pass.log += current->sim_files().FileBytes(path);
  }
  return pass;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(LogContentionTest, AHeldLogMutexCostsACheckPassOneWait) {
  const CheckPass free = RunCheckPass(false);
  EXPECT_LE(free.ms, 7100u);
  // Many statements at both levels: a wait per statement would cost minutes.
  EXPECT_GE(Count(free.log, "] >> [L4]"), 7u);
  EXPECT_GE(Count(free.log, "] >> [L5]"), 1u);
  const CheckPass held = RunCheckPass(true);
  EXPECT_LE(held.ms, 7000u + 5000u);
  EXPECT_EQ("", held.log);
}

}  // namespace
}  // namespace linkmend_sim
