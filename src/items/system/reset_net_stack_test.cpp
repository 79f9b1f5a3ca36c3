/*
 * Runs the strong repair's stack reset on a simulated machine. The tests check whether netsh is
 * found, the exact command lines and launch settings, the wait, and the registry writes to the
 * selected adapter's interface key. They also check the module's results: 9 with netsh and 8
 * without. The fixture owns a fresh machine and a log capture for each test. AddAdapter must run
 * before the reset for any registry write to happen.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"
#include "testing/pass_test_support.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using Texts = std::vector<std::wstring>;

// A netsh.exe at this path is the one the reset finds on the default simulated machine.
constexpr const wchar_t* kNetsh = L"C:\\windows\\system32\\netsh.exe";
// The interface key is the Tcpip Interfaces key followed by the adapter's name, which AddAdapter
// sets to {E1E1-0042}.
constexpr const wchar_t* kInterfaceKey =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{E1E1-0042}";

class ResetNetStackTest : public ::testing::Test {
 protected:
  // Makes adapter 42 the best interface so that the reset selects it; the network class key is
  // added along with it.
  void AddAdapter() {
    machine_->sim_registry().AddKey(os::HkeyLocalMachine(), testing::kNetClassKeyPath);
    machine_->sim_network().AddAdapter(testing::MakeAdapter(42, os::kMibIfTypeEthernet, "{E1E1-0042}", "Realtek"));
    machine_->sim_network().SetBestInterface(42);
  }

  Texts CommandLines() { return machine_->sim_shell().commandLines(); }

  ScopedMachineForTesting machine_;
  QV::testing::ScopedLogCapture log_;
};

TEST_F(ResetNetStackTest, WithoutNetshNothingIsLaunchedOrWritten) {
  AddAdapter();
  // The clock is read before the call: an unchanged tick count shows the 2500 ms wait is skipped
  // when netsh is missing.
  const std::uint32_t start = machine_->clock().GetTickCount();
  EXPECT_FALSE(QVNetFixItemUtil::ResetNetStack());
  EXPECT_TRUE(machine_->sim_shell().launches().empty());
  EXPECT_TRUE(machine_->sim_registry().writes().empty());
  EXPECT_EQ(Texts{L"Get path failed\r\n"}, log_.messages());
  EXPECT_EQ(start, machine_->clock().GetTickCount());
}

TEST_F(ResetNetStackTest, UnknownSystemDirectoryCountsAsMissingTool) {
  // Even an existing netsh elsewhere is never used, because without a system directory no tool
  // path can be built.
  machine_->sim_shell().AddFile(L"C:\\Users\\Public\\netsh.exe");  // a planted tool outside the system directory
  machine_->sim_version().FailGetSystemDirectory(os::kErrorAccessDenied);
  EXPECT_FALSE(QVNetFixItemUtil::ResetNetStack());
  EXPECT_TRUE(machine_->sim_shell().launches().empty());
  EXPECT_EQ(Texts{L"Get path failed\r\n"}, log_.messages());
}

TEST_F(ResetNetStackTest, WithAnAdapterResetsAndSwitchesItToAutomaticAddressing) {
  AddAdapter();
  machine_->sim_shell().AddFile(kNetsh);
  machine_->sim_registry().PutString(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer", L"8.8.8.8,1.1.1.1");
  machine_->sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 0);
  const std::uint32_t start = machine_->clock().GetTickCount();
  EXPECT_TRUE(QVNetFixItemUtil::ResetNetStack());
  const std::wstring netsh = kNetsh;
  // Each command line is the tool path, a space and the arguments. The ">" stays inside netsh's
  // arguments because no command shell is started.
  EXPECT_EQ((Texts{netsh + L" interface ip reset > ipset.log", netsh + L" winsock reset"}), CommandLines());
  for (const auto& launch : machine_->sim_shell().launches()) {
    EXPECT_EQ(L"open", launch.verb);
    EXPECT_EQ(std::nullopt, launch.directory);
    EXPECT_EQ(os::kSwHide, launch.showCommand);
  }
  // The clock must have moved by at least the reset's 2500 ms wait.
  EXPECT_GE(machine_->clock().GetTickCount() - start, 2500u);
  const std::wstring written = L"HKLM\\" + std::wstring(kInterfaceKey) + L"\\";
  // EnableDHCP is written before NameServer, and NameServer becomes an empty REG_SZ rather than
  // being deleted.
  EXPECT_EQ((Texts{written + L"EnableDHCP", written + L"NameServer"}), machine_->sim_registry().writes());
  os::sim::SimRegistry& registry = machine_->sim_registry();
  const std::optional<os::RegValue> dhcp = registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP");
  ASSERT_TRUE(dhcp);
  EXPECT_EQ(os::kRegDword, dhcp->type);
  EXPECT_EQ(os::RegDwordData(1), dhcp->data);
  const std::optional<os::RegValue> dns = registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer");
  ASSERT_TRUE(dns);
  EXPECT_EQ(os::kRegSz, dns->type);
  EXPECT_TRUE(dns->data.empty());
  // The version line comes before the success text; at version 6.1 the first command takes the
  // redirected form.
  EXPECT_EQ((Texts{L"dwMajorVersion = 6,dwMinorVersion = 1", L"强力修复成功\r\n"}), log_.messages());
}

TEST_F(ResetNetStackTest, OnXpTheFirstCommandHasNoRedirection) {
  // 5.1 makes IsWindowsXP true, so the first command carries no ">".
  machine_->sim_version().SetVersionEx(5, 1, 2600);
  machine_->sim_shell().AddFile(kNetsh);
  EXPECT_TRUE(QVNetFixItemUtil::ResetNetStack());
  const std::wstring netsh = kNetsh;
  EXPECT_EQ((Texts{netsh + L" interface ip reset ipset.log", netsh + L" winsock reset"}), CommandLines());
}

TEST_F(ResetNetStackTest, WithoutAnAdapterTheCommandsStillRunAndNothingIsWritten) {
  machine_->sim_shell().AddFile(kNetsh);
  EXPECT_TRUE(QVNetFixItemUtil::ResetNetStack());
  EXPECT_EQ(2u, CommandLines().size());
  EXPECT_TRUE(machine_->sim_registry().writes().empty());
  EXPECT_EQ((Texts{L"dwMajorVersion = 6,dwMinorVersion = 1", L"强力修复成功\r\n"}), log_.messages());
}

TEST_F(ResetNetStackTest, RefusedRegistryWritesStillSucceed) {
  AddAdapter();
  machine_->sim_version().SetWow64(true);
  machine_->sim_shell().AddFile(L"C:\\windows\\sysnative\\netsh.exe");
  // Under WOW64 the tool comes from sysnative. Refused writes leave writes() empty, yet the reset
  // still reports success because it does not check them.
  machine_->sim_registry().FailWrites(os::HkeyLocalMachine(), kInterfaceKey, os::kErrorAccessDenied);
  EXPECT_TRUE(QVNetFixItemUtil::ResetNetStack());
  EXPECT_EQ(L"C:\\windows\\sysnative\\netsh.exe winsock reset", CommandLines().back());
  EXPECT_TRUE(machine_->sim_registry().writes().empty());
  EXPECT_EQ(L"强力修复成功\r\n", log_.messages().back());
}

TEST_F(ResetNetStackTest, StrongRepairOfTheModuleReturnsNineWhenNetshRuns) {
  machine_->sim_shell().AddFile(kNetsh);
  QVLinkmendModule* module = testing::NewModule();
  module->Initialize();
  // StrongRepair returns 9 once netsh is launched, and 8 when the tool is not found, as the next
  // test shows.
  EXPECT_EQ(9, module->StrongRepair());
  EXPECT_EQ(2u, CommandLines().size());
  module->Release();
}

TEST_F(ResetNetStackTest, StrongRepairOfTheModuleReturnsEightWithoutNetsh) {
  QVLinkmendModule* module = testing::NewModule();
  module->Initialize();
  EXPECT_EQ(8, module->StrongRepair());
  EXPECT_TRUE(CommandLines().empty());
  EXPECT_EQ(L"Get path failed\r\n", log_.messages().back());
  module->Release();
}

TEST_F(ResetNetStackTest, ModeFiveSendsStateNineWhenNetshRuns) {
  machine_->sim_shell().AddFile(kNetsh);
  QVLinkmendModule* module = testing::NewModule();
  testing::RecordingCallback callback;
  module->Initialize();
  module->SetCallback(&callback);
  ASSERT_TRUE(module->Start(kModeStrongRepair));
  // Join waits for the worker thread, so every callback text has arrived before the comparison.
  module->operater()->thread()->Join();
  EXPECT_EQ(std::vector<std::string>{"k5 s9 i7 c0 f0 t0 x0 l0 p0 v1"}, callback.texts());
  EXPECT_EQ(2u, CommandLines().size());
  module->Release();
}

}  // namespace
}  // namespace QV
