// Every step of the repairs that changes the machine, failing in turn: registry writes, service
// calls, program launches, lease calls, WinINet settings, and the hosts file's create, write,
// attribute change and move. Each repair must end with the outcome it defines for that failure,
// and the hosts file's content is never lost.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/item_table.h"
#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimFiles;
using os::sim::SimMachine;
using os::sim::SimServices;

constexpr std::uint32_t kIndex = 21;
constexpr const wchar_t* kInterfaceKey =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{DDDD-21}";
constexpr const wchar_t* kInterfaceName = L"\\DEVICE\\TCPIP_{DDDD-21}";
constexpr const wchar_t* kServiceKey = L"SYSTEM\\CurrentControlSet\\Services\\Dhcp";
constexpr const wchar_t* kParameters = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr const wchar_t* kNetsh = L"C:\\windows\\system32\\netsh.exe";
constexpr const wchar_t* kRegsvr32 = L"C:\\windows\\system32\\regsvr32.exe";
constexpr const wchar_t* kHosts = L"C:\\Windows\\System32\\drivers\\etc\\hosts";
constexpr const wchar_t* kFix = L"C:\\Windows\\System32\\drivers\\etc\\hosts.fix";
constexpr std::uint32_t kErrorDiskFull = 112;
constexpr int kStrongRepair = -1;  // the strong repair, which is not an item

const std::string kHostsBytes = "# comment\r\n127.0.0.1 localhost\r\n1.2.3.4 evil.test\r\n";
const std::string kRewrittenHosts = "# comment\r\n127.0.0.1 localhost\r\n#1.2.3.4 evil.test\r\n";

// A machine on which every repair has work to do and can do it: a selected DHCP adapter with a
// connection name, netsh and regsvr32 present, the DHCP service stopped, a proxy in use, and a
// hosts file holding a line to comment out.
void RepairableMachine(SimMachine& m) {
  testing::AddClassEntry(m, L"0000", L"{DDDD-21}", 0x4);
  m.sim_network().AddAdapter(testing::MakeAdapter(kIndex, os::kMibIfTypeEthernet, "{DDDD-21}", "Realtek PCIe GbE"));
  m.sim_network().SetBestInterface(kIndex);
  m.sim_network().AddInterface({kIndex, kInterfaceName});
  m.sim_network().SetFriendlyName(kInterfaceName, L"Local Area Connection");
  m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 1);
  m.sim_registry().PutString(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer", L"10.66.0.1");
  m.sim_registry().Put(os::HkeyLocalMachine(), kServiceKey, L"DependOnService",
                       {os::kRegMultiSz, os::RegMultiStringData({L"Afd"})});
  SimServices::Service stopped;
  stopped.state = os::kServiceStopped;
  stopped.startType = os::kServiceDemandStart;
  m.sim_services().AddService(L"Dhcp", stopped);
  for (const wchar_t* name : {L"NSI", L"Tdx", L"Afd"}) m.sim_services().AddService(name, SimServices::Service());
  m.sim_shell().AddFile(kNetsh);
  m.sim_shell().AddFile(kRegsvr32);
  m.sim_internet().SetFlags(os::kProxyTypeDirect | os::kProxyTypeProxy);
  m.sim_registry().Put(os::HkeyLocalMachine(), kParameters, L"DataBasePath",
                       {os::kRegSz, os::RegStringData(L"C:\\Windows\\System32\\drivers\\etc")});
  m.sim_files().PutFile(kHosts, kHostsBytes);
}

struct FailureCase {
  const char* name;
  int item;                  // an item id, or kStrongRepair
  std::uint32_t checkFault;  // what the check found
  std::function<void(SimMachine&)> fail;
  std::uint32_t result;      // the repair's remaining word; for the strong repair, 1 for true
  std::wstring logLine;      // a line the repair must log, if not empty
  std::function<void(SimMachine&)> after;
};

std::uint32_t RunRepair(const FailureCase& c) {
  if (c.item == kStrongRepair) return QVNetFixItemUtil::ResetNetStack() ? 1 : 0;
  RefPtr<INetFixItem> item = CreateNetFixItem(c.item);
  // As the operator does before a repair: the DNS item learns the other items' faults. A fault
  // of the connection item sends it the DHCP way.
  item->SetItemResult(kItemConnect, c.item == kItemDns ? 0x2 : 0);
  std::uint32_t result = 0xdead;
  item->Repair(c.checkFault, &result);
  return result;
}

std::function<void(SimMachine&)> FailFile(SimFiles::Call call, const wchar_t* path, std::uint32_t error) {
  return [=](SimMachine& m) { m.sim_files().FailCall(call, path, error); };
}

std::function<void(SimMachine&)> FailService(SimServices::Call call) {
  return [=](SimMachine& m) { m.sim_services().Fail(call, os::kErrorAccessDenied); };
}

std::function<void(SimMachine&)> FailInterfaceKeyWrites() {
  return [](SimMachine& m) {
    m.sim_registry().FailWrites(os::HkeyLocalMachine(), kInterfaceKey, os::kErrorAccessDenied);
  };
}

// The registry keeps what the machine was built with.
void InterfaceKeyUnchanged(SimMachine& m) {
  EXPECT_EQ(os::RegStringData(L"10.66.0.1"), m.sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer")->data);
}

void HostsRewritten(SimMachine& m) {
  EXPECT_EQ(kRewrittenHosts, m.sim_files().FileBytes(kHosts));
  EXPECT_FALSE(m.sim_files().Exists(kFix));
}

TEST(WriteFailureTest, EveryRepairStepFailingGivesItsDefinedOutcome) {
  const auto noFailure = [](SimMachine&) {};
  const auto failLaunches = [](SimMachine& m) { m.sim_shell().FailLaunches(); };
  const auto noConnectionName = [](SimMachine& m) { m.sim_network().FailRouterConfigConnect(os::kErrorAccessDenied); };
  const std::vector<FailureCase> cases = {
      // Connection configuration: the interface table is the only step whose failure counts.
      {"connection: nothing fails", kItemConnect, 0x2, noFailure, 0, L"Release And Renew\r\n", nullptr},
      {"connection: interface table unreadable", kItemConnect, 0x2,
       [](SimMachine& m) { m.sim_network().FailInterfaceInfo(os::kErrorNotSupported); }, 0xC0000000u, L"", nullptr},
      {"connection: release and renew refused", kItemConnect, 0x2,
       [](SimMachine& m) { m.sim_network().FailLeaseCalls(os::kErrorAccessDenied); }, 0, L"Release And Renew\r\n",
       nullptr},

      // DHCP service: each failed step leaves its own bit, the others still run.
      {"dhcp: nothing fails", kItemDhcp, 0x7, noFailure, 0, L"Set Dhcp Service succedss \r\n",
       [](SimMachine& m) {
         EXPECT_EQ(os::kServiceRunning, m.sim_services().Get(L"Dhcp")->state);
         EXPECT_FALSE(m.sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer"));
       }},
      {"dhcp: dependency list write refused", kItemDhcp, 0x2,
       [](SimMachine& m) { m.sim_registry().FailWrites(os::HkeyLocalMachine(), kServiceKey, os::kErrorAccessDenied); },
       0x2, L"Set DependOnService Failed\r\n", nullptr},
      {"dhcp: service manager refused", kItemDhcp, 0x4, FailService(SimServices::Call::kOpenManager), 0x4,
       L"::OpenSCManager Failed\r\n", nullptr},
      {"dhcp: service refused", kItemDhcp, 0x4, FailService(SimServices::Call::kOpenService), 0x4,
       L"::OpenService Failed\r\n", nullptr},
      {"dhcp: start type change refused", kItemDhcp, 0x4, FailService(SimServices::Call::kChangeConfig), 0x4,
       L"Set Dhcp Service failed \r\n",
       [](SimMachine& m) { EXPECT_EQ(os::kServiceStopped, m.sim_services().Get(L"Dhcp")->state); }},
      {"dhcp: status query refused leaves the service alone", kItemDhcp, 0x4,
       FailService(SimServices::Call::kQueryStatus), 0, L"Set Dhcp Service succedss \r\n",
       [](SimMachine& m) { EXPECT_EQ(os::kServiceStopped, m.sim_services().Get(L"Dhcp")->state); }},
      {"dhcp: start refused", kItemDhcp, 0x4, FailService(SimServices::Call::kStart), 0x10000, L"", nullptr},
      {"dhcp: all three failing together", kItemDhcp, 0x7,
       [](SimMachine& m) {
         m.sim_registry().FailWrites(os::HkeyLocalMachine(), kServiceKey, os::kErrorAccessDenied);
         m.sim_services().Fail(SimServices::Call::kOpenManager, os::kErrorAccessDenied);
         m.sim_registry().DenyAccess(os::HkeyLocalMachine(), kInterfaceKey, os::kKeySetValue);
       },
       0x7, L"", nullptr},
      {"dhcp: interface key not writable", kItemDhcp, 0x1,
       [](SimMachine& m) { m.sim_registry().DenyAccess(os::HkeyLocalMachine(), kInterfaceKey, os::kKeySetValue); },
       0x1, L"", InterfaceKeyUnchanged},
      // The individual value writes are not verified: the next check shows their effect.
      {"dhcp: interface value writes refused", kItemDhcp, 0x1, FailInterfaceKeyWrites(), 0, L"", InterfaceKeyUnchanged},
      // A started netsh counts as done, whatever ShellExecuteW answered.
      {"dhcp: netsh launch refused", kItemDhcp, 0x1, failLaunches, 0, L"", nullptr},

      // DNS: only a missing adapter, a failed netsh preparation without fallback, or an interface
      // key that cannot be opened for writing fails the repair.
      {"dns: nothing fails", kItemDns, 0x4, noFailure, 0, L"除了DNS外还有其它错误\r\n", nullptr},
      {"dns: netsh launch refused", kItemDns, 0x4, failLaunches, 0, L"", nullptr},
      {"dns: no connection name, registry fallback written", kItemDns, 0x4, noConnectionName, 0, L"",
       [](SimMachine& m) {
         EXPECT_EQ(std::vector<std::uint8_t>(4, 0),
                   m.sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer")->data);
       }},
      {"dns: no connection name, fallback write refused", kItemDns, 0x4,
       [=](SimMachine& m) {
         noConnectionName(m);
         FailInterfaceKeyWrites()(m);
       },
       0, L"", InterfaceKeyUnchanged},
      {"dns: no connection name, interface key not writable", kItemDns, 0x4,
       [=](SimMachine& m) {
         noConnectionName(m);
         m.sim_registry().DenyAccess(os::HkeyLocalMachine(), kInterfaceKey, os::kKeySetValue);
       },
       1, L"", InterfaceKeyUnchanged},

      // Hosts file: any failure of the rewrite reports 1 and leaves the old file in place.
      {"hosts: nothing fails", kItemHosts, 0x1, noFailure, 0, L"", HostsRewritten},
      {"hosts: side file cannot be created", kItemHosts, 0x1, FailFile(SimFiles::Call::kCreate, kFix, os::kErrorAccessDenied),
       1, L"", nullptr},
      {"hosts: side file write fails", kItemHosts, 0x1, FailFile(SimFiles::Call::kWrite, kFix, kErrorDiskFull), 1, L"",
       [](SimMachine& m) { EXPECT_FALSE(m.sim_files().Exists(kFix)); }},
      {"hosts: stale side file cannot be deleted", kItemHosts, 0x1,
       [](SimMachine& m) {
         m.sim_files().PutFile(kFix, "stale");
         m.sim_files().FailCall(SimFiles::Call::kDelete, kFix, os::kErrorAccessDenied);
       },
       1, L"", [](SimMachine& m) { EXPECT_EQ("stale", m.sim_files().FileBytes(kFix)); }},
      {"hosts: attributes cannot be changed", kItemHosts, 0x1,
       FailFile(SimFiles::Call::kSetAttributes, kHosts, os::kErrorAccessDenied), 1, L"", nullptr},
      {"hosts: move refused", kItemHosts, 0x1, FailFile(SimFiles::Call::kMove, kHosts, os::kErrorSharingViolation), 1,
       L"", nullptr},

      // Browser proxy: only the switch to direct access counts.
      {"proxy: nothing fails", kItemBrowser, 0x1, noFailure, 0, L"",
       [](SimMachine& m) { EXPECT_EQ(os::kProxyTypeDirect, m.sim_internet().flags()); }},
      {"proxy: switch to direct refused", kItemBrowser, 0x1,
       [](SimMachine& m) { m.sim_system().FailEntryPoint("InternetSetOptionW"); }, 1, L"",
       [](SimMachine& m) { EXPECT_EQ(os::kProxyTypeDirect | os::kProxyTypeProxy, m.sim_internet().flags()); }},
      {"proxy: component registration launches refused", kItemBrowser, 0x1, failLaunches, 0, L"", nullptr},

      // Strong repair: only a missing netsh fails it; refused launches and writes still end in
      // success.
      {"strong: nothing fails", kStrongRepair, 0, noFailure, 1, L"强力修复成功\r\n",
       [](SimMachine& m) {
         EXPECT_EQ(std::vector<std::uint8_t>(),
                   m.sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer")->data);
       }},
      {"strong: launches refused", kStrongRepair, 0, failLaunches, 1, L"强力修复成功\r\n", nullptr},
      {"strong: registry writes refused", kStrongRepair, 0, FailInterfaceKeyWrites(), 1, L"强力修复成功\r\n",
       InterfaceKeyUnchanged},
  };
  for (const FailureCase& c : cases) {
    ScopedMachineForTesting machine;
    RepairableMachine(machine.machine());
    c.fail(machine.machine());
    QV::testing::ScopedLogCapture capture;
    EXPECT_EQ(c.result, RunRepair(c)) << c.name;
    if (!c.logLine.empty()) {
      const std::vector<std::wstring> messages = capture.messages();
      EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), c.logLine)) << c.name;
    }
    if (c.after) c.after(machine.machine());
    // Whatever failed, the hosts file holds its lines: untouched, or rewritten in full.
    const std::string hosts = machine->sim_files().FileBytes(kHosts);
    if (c.item == kItemHosts && c.result == 0) {
      EXPECT_EQ(kRewrittenHosts, hosts) << c.name;
    } else {
      EXPECT_EQ(kHostsBytes, hosts) << c.name;
    }
    EXPECT_EQ(0u, machine->sim_registry().OpenKeyCount()) << c.name;
    EXPECT_EQ(0u, machine->sim_services().OpenHandleCount()) << c.name;
    EXPECT_EQ(0u, machine->sim_files().OpenHandleCount()) << c.name;
  }
}

// A hosts rewrite that failed at any step leaves nothing in the way of the next one.
TEST(WriteFailureTest, HostsRepairSucceedsAfterAFailedAttempt) {
  const SimFiles::Call calls[] = {SimFiles::Call::kCreate, SimFiles::Call::kWrite, SimFiles::Call::kSetAttributes,
                                  SimFiles::Call::kMove};
  for (SimFiles::Call call : calls) {
    ScopedMachineForTesting machine;
    RepairableMachine(machine.machine());
    std::uint32_t result = 0;
    const bool onHosts = call == SimFiles::Call::kSetAttributes || call == SimFiles::Call::kMove;
    machine->sim_files().FailCall(call, onHosts ? kHosts : kFix, os::kErrorAccessDenied);
    CreateNetFixItem(kItemHosts)->Repair(1, &result);
    EXPECT_EQ(1u, result) << static_cast<int>(call);
    machine->sim_files().ClearFailures();
    CreateNetFixItem(kItemHosts)->Repair(1, &result);
    EXPECT_EQ(0u, result) << static_cast<int>(call);
    HostsRewritten(machine.machine());
  }
}

}  // namespace
}  // namespace QV
