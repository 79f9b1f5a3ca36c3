/*
 * Drives the DHCP item through a simulated Windows machine. Each test builds a sound DHCP adapter
 * with SoundMachine, then changes one part of the registry, service manager, network or version.
 * It runs Check or Repair through CreateNetFixItem. It then compares the fault or result word, the
 * item's step-level log lines, and the recorded service calls, registry writes and shell launches.
 * Table tests share one loop per table, and SCOPED_TRACE names the case that failed. Every run
 * also checks that no service handle or registry key was left open. The check faults seen here are
 * 1, 2 and 4, ORed to 7 when all three fail.
 */
#include "items/connection/dhcp_service_item.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/item_table.h"
#include "items/connection/netsh_name.h"
#include "items/web/network_reachable.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using os::sim::SimServices;
using Texts = std::vector<std::wstring>;

// Interface index of the simulated adapter; the "21" in the adapter GUID and in the key paths
// below refers to the same adapter.
constexpr std::uint32_t kIndex = 21;
constexpr const wchar_t* kInterfaceKey =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{DDDD-21}";
constexpr const wchar_t* kServiceKey = L"SYSTEM\\CurrentControlSet\\Services\\Dhcp";
constexpr const wchar_t* kInterfaceName = L"\\DEVICE\\TCPIP_{DDDD-21}";
constexpr const wchar_t* kNetsh = L"C:\\windows\\system32\\netsh.exe";
// The whole line the item logs when EnableDHCP is 0 or missing. It begins with the interfaces key
// path, so changing that path changes the expected log.
const std::wstring kEnableDhcpOff =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\注册表中的EnableDHCP被禁用\r\n";
const std::wstring kDependencyError = L"DependOnService项配置错误\r\n";

// Replaces the Dhcp service's DependOnService with list as REG_MULTI_SZ. An empty list still
// writes a value; the check then logs only the dependency line, while a failed read also logs the
// DOS error line.
void PutDependencies(SimMachine& m, const Texts& list) {
  m.sim_registry().Put(os::HkeyLocalMachine(), kServiceKey, L"DependOnService",
                       {os::kRegMultiSz, os::RegMultiStringData(list)});
}

// Builds a service record with the given state and start type; the other fields keep their
// defaults. Tests set waitHint and startMs by hand where they matter.
SimServices::Service ServiceIn(std::uint32_t state, std::uint32_t startType = os::kServiceAutoStart) {
  SimServices::Service service;
  service.state = state;
  service.startType = startType;
  return service;
}

// A Windows 7 machine whose selected DHCP adapter is sound: "EnableDHCP" 1, the service and the
// services it depends on running, the expected dependencies, a gateway that answers ARP, a
// connection name and netsh in the system directory.
void SoundMachine(SimMachine& m, std::uint32_t dhcp = 1) {
  testing::AddClassEntry(m, L"0000", L"{DDDD-21}", 0x4);
  os::AdapterInfo adapter = testing::MakeAdapter(kIndex, os::kMibIfTypeEthernet, "{DDDD-21}", "Realtek PCIe GbE");
  // dhcp sets both the IP Helper flag and the registry EnableDHCP. One check case changes only the
  // registry value, which shows that the registry value decides the fault.
  adapter.dhcpEnabled = dhcp;
  m.sim_network().AddAdapter(adapter);
  m.sim_network().SetBestInterface(kIndex);
  // The gateway answers ARP by default, so a static adapter passes; QueueArpResults makes it
  // silent for the failing case.
  m.sim_network().AddArpNeighbour(m.sim_network().InetAddr("192.168.1.1"));
  m.sim_network().AddInterface({kIndex, kInterfaceName});
  m.sim_network().SetFriendlyName(kInterfaceName, L"本地连接");
  m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", dhcp);
  PutDependencies(m, {L"NSI", L"Tdx", L"Afd"});
  // Dhcp and the services it depends on are added running. A start therefore finds its
  // dependencies, which the "Gone" case takes away.
  for (const wchar_t* name : {L"Dhcp", L"NSI", L"Tdx", L"Afd"}) m.sim_services().AddService(name, ServiceIn(4));
  // The netsh step looks for netsh.exe in the system directory; the "netsh missing" case moves
  // that directory rather than deleting this file.
  m.sim_shell().AddFile(kNetsh);
}

// The item's own lines, without the version line that the Windows 5.1 test writes.
Texts ItemLines(const QV::testing::ScopedLogCapture& capture) {
  Texts lines;
  for (const auto& statement : capture.statements()) {
    // rfind at position 0 matches only a prefix, so every step line starting with dwMajorVersion
    // is dropped; lines at other log levels are ignored.
    if (statement.level == kLogLevelStep && statement.message.rfind(L"dwMajorVersion", 0) != 0)
      lines.push_back(statement.message);
  }
  return lines;
}

// Called after every Check or Repair: each service handle and registry key the item opened must be
// closed, on failure paths too.
void ExpectEverythingClosed(SimMachine& m) {
  EXPECT_EQ(0u, m.sim_services().OpenHandleCount());
  EXPECT_EQ(0u, m.sim_registry().OpenKeyCount());
}

struct CheckCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t fault;
  Texts log;
};

TEST(DhcpServiceTest, CheckReadsRegistryServiceAndDependencies) {
  const std::vector<CheckCase> cases = {
      {"sound DHCP adapter", [](SimMachine& m) { SoundMachine(m); }, 0, {}},
      {"EnableDHCP missing",
       [](SimMachine& m) {
         SoundMachine(m);
         // Deleting the whole interface key makes the EnableDHCP read fail, and that gives the
         // same fault 1 and line as a value of 0.
         m.sim_registry().DeleteTree(os::HkeyLocalMachine(), kInterfaceKey);
       },
       1, {kEnableDhcpOff}},
      {"EnableDHCP 0 in the registry although IP Helper says DHCP",
       [](SimMachine& m) {
         SoundMachine(m);
         m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 0);
       },
       1, {kEnableDhcpOff}},
      {"DHCP adapter, service stopped",
       [](SimMachine& m) {
         SoundMachine(m);
         // AddService replaces the running Dhcp from SoundMachine. A DHCP adapter with a stopped
         // service gives 4 and one line.
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped, os::kServiceDisabled));
       },
       4, {L"DHCP服务未启动\r\n"}},
      {"service still starting counts as running",
       [](SimMachine& m) {
         SoundMachine(m);
         // Start-pending is accepted as running, so the fault stays 0 and nothing is logged.
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStartPending));
       },
       0, {}},
      {"static adapter with a reachable gateway", [](SimMachine& m) { SoundMachine(m, 0); }, 0,
       {L"DHCP服务被禁用\r\n"}},
      {"static adapter with a silent gateway",
       [](SimMachine& m) {
         // For a static adapter (dhcp 0) the disabled line is always logged. The fault is 1 only
         // when the queued ARP error leaves the gateway silent; the default answering gateway
         // gives 0.
         SoundMachine(m, 0);
         m.sim_network().QueueArpResults({os::kErrorBadNetName});
       },
       1, {L"DHCP服务被禁用\r\n"}},
      {"static adapter, service stopped",
       [](SimMachine& m) {
         SoundMachine(m, 0);
         // A stopped service on a static adapter still gives 4, but under a second line that
         // differs from the DHCP-adapter case.
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
       },
       4, {L"DHCP服务被禁用\r\n", L"DHCP服务状态异常\r\n"}},
      {"service manager refused",
       [](SimMachine& m) {
         SoundMachine(m);
         // If the manager, the service or its status cannot be read, the running state is unknown
         // and no fault is raised; only the failing call is logged.
         m.sim_services().Fail(SimServices::Call::kOpenManager, os::kErrorAccessDenied);
       },
       0, {L"::OpenSCManager Failed\r\n"}},
      {"no Dhcp service",
       [](SimMachine& m) {
         SoundMachine(m);
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
         m.sim_services().Fail(SimServices::Call::kOpenService, os::kErrorServiceDoesNotExist);
       },
       0, {L"::OpenService Failed\r\n"}},
      {"status query refused",
       [](SimMachine& m) {
         SoundMachine(m);
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
         m.sim_services().Fail(SimServices::Call::kQueryStatusEx, os::kErrorAccessDenied);
       },
       0, {L"QueryServiceStatusEx failed\r\n"}},
      {"a fourth dependency is not looked at",
       [](SimMachine& m) {
         SoundMachine(m);
         // Only the first three entries are compared, and case is ignored, but order matters: the
         // swapped list below fails with 2.
         PutDependencies(m, {L"NSI", L"Tdx", L"Afd", L"Other"});
       },
       0, {}},
      {"dependencies compare without case",
       [](SimMachine& m) {
         SoundMachine(m);
         PutDependencies(m, {L"nsi", L"TDX", L"afd"});
       },
       0, {}},
      {"dependencies out of order",
       [](SimMachine& m) {
         SoundMachine(m);
         PutDependencies(m, {L"Tdx", L"NSI", L"Afd"});
       },
       2, {L"DOS error\r\n", kDependencyError}},
      {"only two dependencies",
       [](SimMachine& m) {
         SoundMachine(m);
         // Fewer than three entries fail. Like a missing value or a wrong order, this logs the DOS
         // error line before the dependency line; an empty list logs only the dependency line.
         PutDependencies(m, {L"NSI", L"Tdx"});
       },
       2, {L"DOS error\r\n", kDependencyError}},
      {"empty dependency list",
       [](SimMachine& m) {
         SoundMachine(m);
         PutDependencies(m, {});
       },
       2, {kDependencyError}},
      {"dependency value missing",
       [](SimMachine& m) {
         SoundMachine(m);
         m.sim_registry().FailQuery(os::HkeyLocalMachine(), kServiceKey, L"DependOnService", os::kErrorFileNotFound);
       },
       2, {L"DOS error\r\n", kDependencyError}},
      {"Windows XP expects its own list",
       [](SimMachine& m) {
         SoundMachine(m);
         // Version 5.1 expects Tcpip, Afd, NetBT. The NSI, Tdx, Afd list left by SoundMachine
         // therefore fails there, as the next case shows.
         m.sim_version().SetVersionEx(5, 1, 2600);
         PutDependencies(m, {L"Tcpip", L"Afd", L"NetBT"});
       },
       0, {}},
      {"Windows XP with the later list",
       [](SimMachine& m) {
         SoundMachine(m);
         m.sim_version().SetVersionEx(5, 1, 2600);
       },
       2, {L"DOS error\r\n", kDependencyError}},
      {"Windows 2000 has no expected list", [](SimMachine& m) {
         SoundMachine(m);
         // Version 5.0 has no expected list, so the sound dependencies still fail, with only the
         // dependency line.
         m.sim_version().SetVersionEx(5, 0, 2195);
       },
       2, {kDependencyError}},
      {"every fault at once",
       [](SimMachine& m) {
         SoundMachine(m);
         // All three faults together give 1|2|4 = 7, and the lines appear in check order:
         // EnableDHCP, service, dependencies.
         m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 0);
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
         PutDependencies(m, {L"Tcpip"});
       },
       7, {kEnableDhcpOff, L"DHCP服务未启动\r\n", L"DOS error\r\n", kDependencyError}},
  };
  // Each case gets a fresh machine, and the log capture starts after setUp, so only lines written
  // by the item are compared.
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    c.setUp(machine.machine());
    QV::testing::ScopedLogCapture capture;
    RefPtr<INetFixItem> item = CreateNetFixItem(kItemDhcp);
    // fault is seeded with 0xdead, so a Check that never wrote fault fails even in the cases that
    // expect 0.
    std::uint32_t fault = 0xdead;
    item->Check(&fault);
    EXPECT_EQ(c.fault, fault);
    EXPECT_EQ(c.log, ItemLines(capture));
    ExpectEverythingClosed(machine.machine());
  }
}

TEST(DhcpServiceTest, CheckOpensTheServiceForQueriesOnly) {
  ScopedMachineForTesting machine;
  SoundMachine(machine.machine());
  RefPtr<INetFixItem> item = CreateNetFixItem(kItemDhcp);
  std::uint32_t fault = 0xdead;
  item->Check(&fault);
  // Check uses the service manager for reading only: three calls. The service is opened with mask
  // 0x5, not the 0xF01FF the repair uses, and nothing is changed or started.
  EXPECT_EQ((Texts{L"OpenSCManager 0xF003F", L"OpenService Dhcp 0x5", L"QueryServiceStatusEx Dhcp"}),
            machine->sim_services().calls());
}

TEST(DhcpServiceTest, CheckIsSkippedWhenReachableOrWithoutAdapter) {
  {
    ScopedMachineForTesting machine;
    SoundMachine(machine.machine());
    // With the web marked reachable, Check logs one line and returns 0 without reading adapter
    // info or calling the service manager.
    SetNetworkReachable(true);
    QV::testing::ScopedLogCapture capture;
    std::uint32_t fault = 0xdead;
    CreateNetFixItem(kItemDhcp)->Check(&fault);
    EXPECT_EQ(0u, fault);
    EXPECT_EQ(Texts{L"网络连通，不再进行检测\r\n"}, ItemLines(capture));
    EXPECT_TRUE(machine->sim_network().adaptersInfoBufferSizes().empty());
    EXPECT_TRUE(machine->sim_services().calls().empty());
  }
  {
    ScopedMachineForTesting machine;  // no adapter, no card: the selection's bit 1 is not copied
    std::uint32_t fault = 0xdead;
    CreateNetFixItem(kItemDhcp)->Check(&fault);
    EXPECT_EQ(0u, fault);
    EXPECT_TRUE(machine->sim_services().calls().empty());
  }
}

class DhcpRepairTest : public ::testing::Test {
 protected:
  // Every repair test starts from the sound machine and then overrides one part before calling
  // Repair.
  DhcpRepairTest() { SoundMachine(machine_.machine()); }

  std::uint32_t Repair(std::uint32_t checkFault) {
    RefPtr<INetFixItem> item = CreateNetFixItem(kItemDhcp);
    // Repair receives only the fault bits under test. result is seeded with 0xdead so the item
    // must write it, and open handles are checked before returning.
    std::uint32_t result = 0xdead;
    item->Repair(checkFault, &result);
    ExpectEverythingClosed(machine_.machine());
    return result;
  }
  Texts Log() { return ItemLines(capture_); }
  SimServices& services() { return machine_->sim_services(); }
  Texts Writes() { return machine_->sim_registry().writes(); }

  ScopedMachineForTesting machine_;
  QV::testing::ScopedLogCapture capture_;
};

TEST_F(DhcpRepairTest, NothingToRepairDoesNothing) {
  // A check fault of 0 must leave the machine untouched: no log line, registry write, service call
  // or launch.
  EXPECT_EQ(0u, Repair(0));
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(services().calls().empty());
  EXPECT_TRUE(machine_->sim_shell().launches().empty());
}

TEST_F(DhcpRepairTest, DependenciesAreWrittenAsAMultiString) {
  // The whole list is rewritten even though only one entry was present. No service call is made
  // because only kBadDependencies was passed.
  PutDependencies(machine_.machine(), {L"Tdx"});
  EXPECT_EQ(0u, Repair(QVNetFixDHCPService::kBadDependencies));
  const auto value = machine_->sim_registry().Get(os::HkeyLocalMachine(), kServiceKey, L"DependOnService");
  ASSERT_TRUE(value);
  EXPECT_EQ(os::kRegMultiSz, value->type);
  // UTF-16LE bytes of NSI, Tdx and Afd, each ended by a null, followed by one more null that ends
  // the multi-string.
  const std::vector<std::uint8_t> expected = {'N', 0, 'S', 0, 'I', 0, 0, 0, 'T', 0, 'd', 0, 'x', 0, 0, 0,
                                              'A', 0, 'f', 0, 'd', 0, 0, 0, 0, 0};
  EXPECT_EQ(expected, value->data);
  EXPECT_EQ(Texts{L"Set DependOnService success\r\n"}, Log());
  EXPECT_TRUE(services().calls().empty());
}

TEST_F(DhcpRepairTest, DependencyWriteCreatesAMissingServiceKey) {
  // The write still succeeds with the Dhcp key deleted, so the repair creates the key rather than
  // only opening it.
  ASSERT_EQ(os::kErrorSuccess, machine_->sim_registry().DeleteTree(os::HkeyLocalMachine(), kServiceKey));
  EXPECT_EQ(0u, Repair(QVNetFixDHCPService::kBadDependencies));
  const auto value = machine_->sim_registry().Get(os::HkeyLocalMachine(), kServiceKey, L"DependOnService");
  ASSERT_TRUE(value);
  EXPECT_EQ(os::kRegMultiSz, value->type);
  EXPECT_EQ(Texts{L"Set DependOnService success\r\n"}, Log());
}

TEST_F(DhcpRepairTest, RefusedDependencyWriteRemains) {
  // A refused write keeps the bit in the result: 2 is returned, with a failure line.
  machine_->sim_registry().FailWrites(os::HkeyLocalMachine(), kServiceKey, os::kErrorAccessDenied);
  EXPECT_EQ(2u, Repair(QVNetFixDHCPService::kBadDependencies));
  EXPECT_EQ(Texts{L"Set DependOnService Failed\r\n"}, Log());
}

TEST(DhcpServiceTest, Windows2000HasNoDependenciesToWrite) {
  ScopedMachineForTesting machine;
  SoundMachine(machine.machine());
  machine->sim_version().SetVersionEx(5, 0, 2195);
  QV::testing::ScopedLogCapture capture;
  std::uint32_t result = 0;
  CreateNetFixItem(kItemDhcp)->Repair(QVNetFixDHCPService::kBadDependencies, &result);
  // On version 5.0 nothing is written and the dependency bit 2 is returned, after a single version
  // line.
  EXPECT_EQ(2u, result);
  EXPECT_EQ(Texts{L"IsWindowsXPorLater return false"}, ItemLines(capture));
  EXPECT_TRUE(machine->sim_registry().writes().empty());
}

TEST_F(DhcpRepairTest, DisabledStoppedServiceIsSetToAutomaticAndStarted) {
  SimServices::Service dhcp = ServiceIn(os::kServiceStopped, os::kServiceDisabled);
  dhcp.waitHint = 20000;
  // The service is disabled and stopped; its start takes 2500 simulated ms while it reports a
  // 20000 ms wait hint.
  dhcp.startMs = 2500;
  services().AddService(L"Dhcp", dhcp);
  const std::uint32_t before = machine_->clock().GetTickCount();
  EXPECT_EQ(0u, Repair(QVNetFixDHCPService::kServiceNotRunning));
  EXPECT_EQ(Texts{L"Set Dhcp Service succedss \r\n"}, Log());
  const auto now = services().Get(L"Dhcp");
  ASSERT_TRUE(now);
  EXPECT_EQ(os::kServiceAutoStart, now->startType);
  EXPECT_EQ(os::kServiceRunning, now->state);
  // ChangeServiceConfig passes Dhcp as the display name, so the display name is Dhcp afterwards.
  EXPECT_EQ(L"Dhcp", now->displayName);
  const Texts calls = services().calls();
  // At least seven calls happen, and only the first six are fixed: open, reconfigure, query,
  // start, then the polling queries.
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ((Texts{L"OpenSCManager 0xF003F", L"OpenService Dhcp 0xF01FF",
                   L"ChangeServiceConfig Dhcp type=0xFFFFFFFF start=0x2 error=0xFFFFFFFF name=Dhcp",
                   L"QueryServiceStatus Dhcp", L"StartService Dhcp", L"QueryServiceStatus Dhcp"}),
            Texts(calls.begin(), calls.begin() + 6));
  // Waits of a tenth of the hint while pending (2000, 2000), then the minimum 1000 once the
  // query has seen it running (its hint is 0 then).
  EXPECT_EQ(5000u, machine_->clock().GetTickCount() - before);
}

struct StartCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t result;
  Texts log;
};

TEST(DhcpServiceTest, ServiceStartOutcomes) {
  const Texts done{L"Set Dhcp Service succedss \r\n"};
  const std::vector<StartCase> cases = {
      {"never gets past start-pending",
       [](SimMachine& m) {
         SimServices::Service dhcp = ServiceIn(os::kServiceStopped);
         // With startMs nullopt the service stays start-pending forever. The repair still returns,
         // with 0x10000 and the success line.
         dhcp.startMs = std::nullopt;
         dhcp.waitHint = 3000;
         m.sim_services().AddService(L"Dhcp", dhcp);
       },
       0x10000, done},
      {"start refused",
       [](SimMachine& m) {
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
         // A refused StartService gives the same 0x10000 as a start that never finishes.
         m.sim_services().Fail(SimServices::Call::kStart, os::kErrorServiceRequestTimeout);
       },
       0x10000, done},
      {"a dependency that is no service",
       [](SimMachine& m) {
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
         // Only the running bit is repaired here, so the "Gone" dependency stays and the start
         // cannot succeed.
         PutDependencies(m, {L"NSI", L"Tdx", L"Gone"});
       },
       0x10000, done},
      {"already running is left alone", [](SimMachine&) {}, 0, done},
      {"status unknown is left alone",
       [](SimMachine& m) {
         m.sim_services().AddService(L"Dhcp", ServiceIn(os::kServiceStopped));
         // When the status query fails the service is not started, and the result is 0.
         m.sim_services().Fail(SimServices::Call::kQueryStatus, os::kErrorAccessDenied);
       },
       0, done},
      {"manager refused",
       [](SimMachine& m) { m.sim_services().Fail(SimServices::Call::kOpenManager, os::kErrorAccessDenied); }, 4,
       {L"::OpenSCManager Failed\r\n"}},
      {"service missing",
       [](SimMachine& m) { m.sim_services().Fail(SimServices::Call::kOpenService, os::kErrorServiceDoesNotExist); },
       4, {L"::OpenService Failed\r\n"}},
      {"configuration refused",
       [](SimMachine& m) { m.sim_services().Fail(SimServices::Call::kChangeConfig, os::kErrorAccessDenied); }, 4,
       {L"ChangeServiceConfig failed\r\n", L"Set Dhcp Service failed \r\n"}},
  };
  // Failures opening or reconfiguring return 4, kServiceNotRunning. A start that fails or stays
  // pending returns 0x10000. A running service, or one whose status is unknown, returns 0.
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    SoundMachine(machine.machine());
    c.setUp(machine.machine());
    QV::testing::ScopedLogCapture capture;
    std::uint32_t result = 0xdead;
    // Only kServiceNotRunning is passed, so neither the dependencies nor the adapter are touched.
    CreateNetFixItem(kItemDhcp)->Repair(QVNetFixDHCPService::kServiceNotRunning, &result);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.log, ItemLines(capture));
    ExpectEverythingClosed(machine.machine());
  }
}

TEST_F(DhcpRepairTest, SwitchToDhcpRunsNetshThenClearsTheStaticValues) {
  // Static values are planted so that the switch has values to clear.
  for (const wchar_t* name : {L"DefaultGateway", L"DefaultGatewayMetric", L"IPAddress", L"NameServer"}) {
    machine_->sim_registry().PutString(os::HkeyLocalMachine(), kInterfaceKey, name, L"static");
  }
  const std::uint32_t before = machine_->clock().GetTickCount();
  EXPECT_EQ(0u, Repair(QVNetFixDHCPService::kAdapterNotDhcp));
  const std::wstring netsh = kNetsh;
  // Both netsh commands quote the connection's friendly name: the address command first, then DNS.
  EXPECT_EQ((Texts{netsh + L" interface ip set address \"本地连接\" dhcp",
                   netsh + L" interface ip set dns \"本地连接\" dhcp"}),
            machine_->sim_shell().commandLines());
  for (const auto& launch : machine_->sim_shell().launches()) {
    EXPECT_EQ(L"open", launch.verb);
    EXPECT_EQ(std::nullopt, launch.directory);
    EXPECT_EQ(os::kSwHide, launch.showCommand);
  }
  // The whole switch advances the simulated clock by 3000 ms.
  EXPECT_EQ(3000u, machine_->clock().GetTickCount() - before);
  const std::wstring key = L"HKLM\\" + std::wstring(kInterfaceKey) + L"\\";
  // After netsh, EnableDHCP is written first, then the four static values. On this version they
  // end up deleted, as the IPAddress check shows.
  EXPECT_EQ((Texts{key + L"EnableDHCP", key + L"DefaultGateway", key + L"DefaultGatewayMetric", key + L"IPAddress",
                   key + L"NameServer"}),
            Writes());
  EXPECT_EQ(os::RegDwordData(1),
            machine_->sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP")->data);
  EXPECT_FALSE(machine_->sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"IPAddress"));
}

TEST_F(DhcpRepairTest, SwitchToDhcpOnWindowsXpRewritesThenDeletes) {
  // On 5.1 the static values are first rewritten; then IPAutoconfigurationAddress and
  // DefaultGateway are deleted, so DefaultGateway appears twice among the writes.
  machine_->sim_version().SetVersionEx(5, 1, 2600);
  machine_->sim_registry().PutString(os::HkeyLocalMachine(), kInterfaceKey, L"IPAutoconfigurationAddress",
                                     L"169.254.3.4");
  EXPECT_EQ(0u, Repair(QVNetFixDHCPService::kAdapterNotDhcp));
  const std::wstring key = L"HKLM\\" + std::wstring(kInterfaceKey) + L"\\";
  EXPECT_EQ((Texts{key + L"EnableDHCP", key + L"DefaultGateway", key + L"DefaultGatewayMetric", key + L"IPAddress",
                   key + L"NameServer", key + L"IPAutoconfigurationAddress", key + L"DefaultGateway"}),
            Writes());
  os::sim::SimRegistry& registry = machine_->sim_registry();
  EXPECT_FALSE(registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"DefaultGateway"));
  EXPECT_FALSE(registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"IPAutoconfigurationAddress"));
  const auto address = registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"IPAddress");
  ASSERT_TRUE(address);
  EXPECT_EQ(os::kRegMultiSz, address->type);
  EXPECT_EQ(os::RegMultiStringData({L"0.0.0.0"}), address->data);
  const auto metric = registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"DefaultGatewayMetric");
  ASSERT_TRUE(metric);
  EXPECT_EQ(os::kRegMultiSz, metric->type);
  EXPECT_TRUE(metric->data.empty());
  const auto nameServer = registry.Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer");
  ASSERT_TRUE(nameServer);
  EXPECT_EQ(os::kRegSz, nameServer->type);
  EXPECT_TRUE(nameServer->data.empty());
}

struct SwitchCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t result;
  Texts log;
  bool netshRuns;
  bool registryChanged;
};

TEST(DhcpServiceTest, SwitchToDhcpFailures) {
  // Names holding a quote, a backslash or a line break are never put on a netsh command line; each
  // logs kUnsafeNetshNameText instead.
  const std::vector<SwitchCase> cases = {
      {"friendly name with a quote is never passed to netsh",
       [](SimMachine& m) { m.sim_network().SetFriendlyName(kInterfaceName, L"LAN\" & calc & \""); }, 0,
       {kUnsafeNetshNameText}, false, true},
      {"friendly name with a backslash",
       [](SimMachine& m) { m.sim_network().SetFriendlyName(kInterfaceName, L"LAN\\"); }, 0, {kUnsafeNetshNameText},
       false, true},
      {"friendly name with a line break",
       [](SimMachine& m) { m.sim_network().SetFriendlyName(kInterfaceName, L"LAN\r\nx"); }, 0,
       {kUnsafeNetshNameText}, false, true},
      {"no friendly name",
       [](SimMachine& m) { m.sim_network().FailRouterConfigConnect(os::kErrorNotSupported); }, 0,
       {L"MprConfigServerConnect失败\r\n", L"{DDDD-21}", L"获取FriendlyName失败\r\n"}, false, true},
      {"netsh missing", [](SimMachine& m) { m.sim_version().SetSystemDirectory(L"C:\\elsewhere"); }, 0,
       {L"netsh.exe文件不存在\r\n"}, false, true},
      {"interface key refused",
       [](SimMachine& m) { m.sim_registry().DenyAccess(os::HkeyLocalMachine(), kInterfaceKey, os::kKeySetValue); }, 1,
       {}, true, false},
      {"Windows 2000", [](SimMachine& m) { m.sim_version().SetVersionEx(5, 0, 2195); }, 1, {}, true, true},
  };
  // A failure in the netsh step (bad name, no friendly name, missing netsh) still lets the
  // registry part run, and 0 is returned. A refused interface key skips the registry writes and
  // returns 1 after netsh ran. Version 5.0 writes the registry yet returns 1.
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    SoundMachine(machine.machine());
    c.setUp(machine.machine());
    QV::testing::ScopedLogCapture capture;
    std::uint32_t result = 0xdead;
    CreateNetFixItem(kItemDhcp)->Repair(QVNetFixDHCPService::kAdapterNotDhcp, &result);
    EXPECT_EQ(c.result, result);
    // The connection-name lookup writes lines of its own first.
    const Texts log = ItemLines(capture);
    // The connection-name lookup logs first, so only the last lines are compared. min keeps the
    // start iterator inside the log when the log is shorter than expected.
    Texts tail(log.end() - std::min(log.size(), c.log.size()), log.end());
    EXPECT_EQ(c.log, tail);
    if (c.log.empty()) {
      // Nothing of the netsh step failed: none of its failure lines was written.
      for (const std::wstring& line : log) {
        EXPECT_NE(std::wstring(kUnsafeNetshNameText), line);
        EXPECT_NE(L"netsh.exe文件不存在\r\n", line);
        EXPECT_NE(L"获取FriendlyName失败\r\n", line);
      }
    }
    // netshRuns is read from the launches; registryChanged from whether the first registry write
    // is EnableDHCP.
    EXPECT_EQ(c.netshRuns, !machine->sim_shell().launches().empty());
    const Texts writes = machine->sim_registry().writes();
    EXPECT_EQ(c.registryChanged, !writes.empty() && writes.front().find(L"EnableDHCP") != std::wstring::npos);
    ExpectEverythingClosed(machine.machine());
  }
}

TEST(DhcpServiceTest, SwitchWithoutAnAdapterFails) {
  ScopedMachineForTesting machine;
  std::uint32_t result = 0xdead;
  // With no adapter the switch returns 1 and launches nothing; the extra 0x100 bit passed in does
  // not appear in the result.
  CreateNetFixItem(kItemDhcp)->Repair(QVNetFixDHCPService::kAdapterNotDhcp | 0x100, &result);
  EXPECT_EQ(1u, result);
  EXPECT_TRUE(machine->sim_shell().launches().empty());
}

}  // namespace
}  // namespace QV
