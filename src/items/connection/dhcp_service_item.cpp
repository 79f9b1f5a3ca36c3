/*
 * Checks and repairs what DHCP needs on the selected adapter: EnableDHCP for a DHCP adapter or a
 * usable gateway for a static one, a running DHCP service, and the service's DependOnService list.
 * Check is skipped when the network is reachable or no adapter is selected, and otherwise sets up
 * to three fault bits independently. Repair acts on each bit it receives. It rewrites the
 * dependency list for the Windows version, sets the service to start automatically and starts it
 * when stopped, and switches the adapter to DHCP through netsh and then the TCP/IP interface key.
 * Steps are logged through MyOutput, and a failed step leaves its bit in the result.
 */
#include "items/connection/dhcp_service_item.h"

#include <optional>
#include <vector>

#include "items/connection/dhcp_service_places.h"
#include "items/net_fix_item_util.h"
#include "items/connection/netsh_name.h"
#include "items/web/network_reachable.h"
#include "os/machine.h"
#include "os/registry_key.h"
#include "os/unique_handle.h"
#include "support/destroy.h"
#include "support/text_util.h"

namespace QV {
namespace {

// Read limit for DependOnService: a list that does not fit fails the read and counts as
// misconfigured.
constexpr std::uint32_t kDependOnServiceBytes = 520;
constexpr std::uint32_t kHardwareAddressBytes = 8;
constexpr std::uint32_t kStartWaitMinMs = 1000;
constexpr std::uint32_t kStartWaitMaxMs = 10000;
constexpr std::uint32_t kNetshRunMs = 1500;
// Only this many leading entries are compared with the expected list, which has three.
constexpr std::size_t kComparedDependencies = 3;

// The dependency list this Windows expects, Windows 5.1 tested first; none for older systems or
// a failed version query.
std::optional<std::vector<std::wstring>> ExpectedDependencies() {
  if (QVNetFixItemUtil::IsWindowsXP()) return std::vector<std::wstring>{L"Tcpip", L"Afd", L"NetBT"};
  if (QVNetFixItemUtil::IsWindowsXPorLater()) return std::vector<std::wstring>{L"NSI", L"Tdx", L"Afd"};
  return std::nullopt;
}

// A static adapter's gateway is usable when it lies in the adapter's subnet and answers one ARP.
bool StaticGatewayUsable(const NetAdapterRecord& adapter) {
  if ((adapter.IpAddress & adapter.SubnetMask) != (adapter.Gateway & adapter.SubnetMask)) return false;
  std::uint32_t length = kHardwareAddressBytes;
  return os::CurrentMachine().network().SendArp(adapter.Gateway, adapter.IpAddress, &length) == os::kErrorSuccess;
}

// Starts the stopped service and waits, in steps of a tenth of its wait hint (1 to 10 seconds),
// until it runs or the hint has passed. False when it did not get there.
bool StartAndWait(os::ServiceHandle service) {
  os::Machine& machine = os::CurrentMachine();
  os::Services& services = machine.services();
  if (!services.StartService(service)) return false;
  const std::uint32_t start = machine.clock().GetTickCount();
  os::ServiceStatus status;
  if (!services.QueryServiceStatus(service, &status)) return false;
  for (;;) {
    // Poll interval from the hint: 30000 ms gives 3000, 5000 gives 500 raised to 1000, and 200000
    // gives 20000 cut to 10000.
    std::uint32_t wait = status.waitHint / 10;
    if (wait < kStartWaitMinMs) wait = kStartWaitMinMs;
    if (wait > kStartWaitMaxMs) wait = kStartWaitMaxMs;
    // The sleep comes before the state test, so even a service already running costs one interval.
    machine.clock().Sleep(wait);
    if (status.currentState == os::kServiceRunning) return true;
    // Unsigned difference of tick counts; a service still not running once more than waitHint has
    // passed fails, so a hint of 0 gives up after the first interval.
    if (machine.clock().GetTickCount() - start > status.waitHint) return false;
    if (!services.QueryServiceStatus(service, &status)) return false;
  }
}

}  // namespace

void* QVNetFixDHCPService::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixDHCPService::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixDHCPService::Check(std::uint32_t* fault) {
  *fault = 0;
  // The reachable flag set by the hardware item ends the check with 0.
  if (IsNetworkReachable()) {
    QVNetFixItemUtil::MyOutput(L"网络连通，不再进行检测\r\n");
    return;
  }
  NetAdapterRecord adapter;
  std::uint32_t adapterFault = 0;  // not this item's to report
  // The selection's fault is discarded, so no adapter means 0.
  if (!QVNetFixItemUtil::FindNetAdapter(&adapter, &adapterFault)) return;

  if (adapter.DhcpEnabled != 0) {
    os::RegistryKey key;
    std::uint32_t enableDhcp = 0;
    // A key that does not open, a missing value and a value of 0 all give the same fault.
    const bool read =
        key.Open(os::HkeyLocalMachine(), kTcpipInterfacesKey + adapter.AdapterName, os::kKeyQueryValue) ==
            os::kErrorSuccess &&
        key.ReadValueDW(L"EnableDHCP", &enableDhcp) == os::kErrorSuccess;
    if (!read || enableDhcp == 0) {
      QVNetFixItemUtil::MyOutput(
          L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\注册表中的EnableDHCP被禁用\r\n");
      *fault |= kAdapterNotDhcp;
    }
    // Counts as not running only when the state was read and is neither running nor start pending.
    if (!IsDhcpServiceRunning()) {
      QVNetFixItemUtil::MyOutput(L"DHCP服务未启动\r\n");
      *fault |= kServiceNotRunning;
    }
  } else {
    // Logged for every static adapter; the adapter bit is set only when its gateway is outside its
    // subnet or silent to one ARP.
    QVNetFixItemUtil::MyOutput(L"DHCP服务被禁用\r\n");
    if (!StaticGatewayUsable(adapter)) *fault |= kAdapterNotDhcp;
    if (!IsDhcpServiceRunning()) {
      QVNetFixItemUtil::MyOutput(L"DHCP服务状态异常\r\n");
      *fault |= kServiceNotRunning;
    }
  }
  // Runs for DHCP and static adapters alike.
  if (!CheckDependOnService()) {
    QVNetFixItemUtil::MyOutput(L"DependOnService项配置错误\r\n");
    *fault |= kBadDependencies;
  }
}

void QVNetFixDHCPService::Repair(std::uint32_t checkFault, std::uint32_t* result) {
  *result = 0;
  // No fault means no action and result 0.
  if (checkFault == 0) return;
  if (checkFault & kBadDependencies) {
    const std::optional<std::vector<std::wstring>> expected = ExpectedDependencies();
    if (!expected) {
      // Neither version check matched, so no list can be written and the bit stays.
      QVNetFixItemUtil::MyOutput(L"IsWindowsXPorLater return false");
      *result |= kBadDependencies;
    } else {
      // SHSetValueW rather than a RegistryKey: the call creates the service key when it is missing
      // and closes it again, so the list is written even where the key was gone; RegistryKey opens
      // existing keys only.
      const std::uint32_t written = os::CurrentMachine().registry().SHSetValue(
          os::HkeyLocalMachine(), kDhcpServiceKey, L"DependOnService", os::kRegMultiSz,
          os::RegMultiStringData(*expected));
      if (written == os::kErrorSuccess) {
        QVNetFixItemUtil::MyOutput(L"Set DependOnService success\r\n");
      } else {
        QVNetFixItemUtil::MyOutput(L"Set DependOnService Failed\r\n");
        *result |= kBadDependencies;
      }
    }
  }
  // The helper's return value is ignored; it reports through result.
  if (checkFault & kServiceNotRunning) SetDhcpServiceAutoStart(result);
  if ((checkFault & kAdapterNotDhcp) && !SwitchAdapterToDhcp()) *result |= kAdapterNotDhcp;
}

bool QVNetFixDHCPService::IsDhcpServiceRunning() {
  os::Services& services = os::CurrentMachine().services();
  os::UniqueServiceHandle manager(services.OpenSCManager(os::kScManagerAllAccess));
  // Failing to open the manager or the service, or to query it, counts as running, so none of
  // these sets kServiceNotRunning.
  if (!manager) {
    QVNetFixItemUtil::MyOutput(L"::OpenSCManager Failed\r\n");
    return true;
  }
  os::UniqueServiceHandle service(
      services.OpenService(manager.get(), kDhcpServiceName, os::kServiceQueryConfig | os::kServiceQueryStatus));
  if (!service) {
    QVNetFixItemUtil::MyOutput(L"::OpenService Failed\r\n");
    return true;
  }
  os::ServiceStatus status;
  if (!services.QueryServiceStatusEx(service.get(), &status)) {
    QVNetFixItemUtil::MyOutput(L"QueryServiceStatusEx failed\r\n");
    return true;
  }
  return status.currentState == os::kServiceStartPending || status.currentState == os::kServiceRunning;
}

bool QVNetFixDHCPService::CheckDependOnService() {
  os::RegistryKey key;
  os::RegValue value;
  if (key.Open(os::HkeyLocalMachine(), kDhcpServiceKey, os::kKeyQueryValue) != os::kErrorSuccess ||
      key.ReadValue(L"DependOnService", kDependOnServiceBytes, &value) != os::kErrorSuccess) {
    QVNetFixItemUtil::MyOutput(L"DOS error\r\n");
    return false;
  }
  const std::optional<std::vector<std::wstring>> expected = ExpectedDependencies();
  // Unknown Windows version: the list cannot be judged, so it is reported as wrong.
  if (!expected) return false;
  const std::vector<std::wstring> present = os::RegDataMultiString(value.data);
  // An empty list fails outright.
  if (present.empty()) return false;
  // Only the first three strings count; missing ones compare as empty.
  for (std::size_t i = 0; i < kComparedDependencies; ++i) {
    // On 5.1, a present {Tcpip, Afd} fails at the third entry, empty against NetBT, while {Tcpip,
    // afd, NetBT, Dhcp} passes because case and extra entries are ignored.
    const std::wstring got = i < present.size() ? present[i] : std::wstring();
    if (!EqualsNoCase(got, (*expected)[i])) {
      QVNetFixItemUtil::MyOutput(L"DOS error\r\n");
      return false;
    }
  }
  return true;
}

bool QVNetFixDHCPService::SetDhcpServiceAutoStart(std::uint32_t* result) {
  os::Services& services = os::CurrentMachine().services();
  os::UniqueServiceHandle manager(services.OpenSCManager(os::kScManagerAllAccess));
  if (!manager) {
    QVNetFixItemUtil::MyOutput(L"::OpenSCManager Failed\r\n");
    *result |= kServiceNotRunning;
    return false;
  }
  os::UniqueServiceHandle service(services.OpenService(manager.get(), kDhcpServiceName, os::kServiceAllAccess));
  if (!service) {
    QVNetFixItemUtil::MyOutput(L"::OpenService Failed\r\n");
    *result |= kServiceNotRunning;
    return false;
  }
  // Changes only the start type to automatic; the other settings are passed as no-change.
  if (!services.ChangeServiceConfig(service.get(), os::kServiceNoChange, os::kServiceAutoStart, os::kServiceNoChange,
                                    std::wstring(kDhcpServiceName))) {
    QVNetFixItemUtil::MyOutput(L"ChangeServiceConfig failed\r\n");
    service.reset();
    manager.reset();
    QVNetFixItemUtil::MyOutput(L"Set Dhcp Service failed \r\n");
    *result |= kServiceNotRunning;
    return false;
  }
  // A service that is running, starting, or whose state is unknown is left as it is.
  os::ServiceStatus status;
  // A start is attempted only when the status was read and says stopped. A failed start sets
  // kServiceNotStarted, while the function still returns true for the configuration change.
  if (services.QueryServiceStatus(service.get(), &status) && status.currentState == os::kServiceStopped &&
      !StartAndWait(service.get())) {
    *result |= kServiceNotStarted;
  }
  service.reset();
  manager.reset();
  QVNetFixItemUtil::MyOutput(L"Set Dhcp Service succedss \r\n");
  return true;
}

bool QVNetFixDHCPService::SwitchAdapterToDhcp() {
  NetAdapterRecord adapter;
  std::uint32_t adapterFault = 0;
  // Without a selected adapter nothing is changed, and the caller keeps kAdapterNotDhcp.
  if (!QVNetFixItemUtil::FindNetAdapter(&adapter, &adapterFault)) return false;
  // Its result is ignored: the registry edits below run whether or not netsh could be started.
  SetDhcpByNetsh(adapter.AdapterName);  // its effect shows in the next check

  os::RegistryKey key;
  // If the adapter's interface key does not open, the adapter bit stays set even though netsh may
  // already have run.
  if (key.Open(os::HkeyLocalMachine(), kTcpipInterfacesKey + adapter.AdapterName, os::kKeyAllAccess) != os::kErrorSuccess) {
    return false;
  }
  // The individual writes and deletions are not verified: the next check pass shows the result.
  key.WriteValue(L"EnableDHCP", os::kRegDword, os::RegDwordData(1));
  // Version 5.1 writes blank address values and then deletes the autoconfiguration values; later
  // versions, tested next, only delete the static values.
  if (QVNetFixItemUtil::IsWindowsXP()) {
    key.WriteValue(L"DefaultGateway", os::kRegMultiSz, {});
    key.WriteValue(L"DefaultGatewayMetric", os::kRegMultiSz, {});
    key.WriteValue(L"IPAddress", os::kRegMultiSz, os::RegMultiStringData({L"0.0.0.0"}));
    key.WriteValue(L"NameServer", os::kRegSz, {});
    for (const wchar_t* name :
         {L"IPAutoconfigurationAddress", L"IPAutoconfigurationMask", L"IPAutoconfigurationSeed", L"DefaultGateway"}) {
      key.DeleteValue(name);
    }
    return true;
  }
  if (QVNetFixItemUtil::IsWindowsXPorLater()) {
    for (const wchar_t* name : {L"DefaultGateway", L"DefaultGatewayMetric", L"IPAddress", L"NameServer"}) {
      key.DeleteValue(name);
    }
    return true;
  }
  // Neither version matched, so only EnableDHCP was written, and false keeps the bit.
  return false;
}

bool QVNetFixDHCPService::SetDhcpByNetsh(const std::wstring& adapterName) {
  std::wstring friendlyName;
  std::wstring netsh;
  // Without a friendly name or a netsh path, nothing runs.
  if (!PrepareNetshForAdapter(adapterName, &friendlyName, &netsh)) return false;
  os::Machine& machine = os::CurrentMachine();
  for (const wchar_t* head : {L"interface ip set address \"", L"interface ip set dns \""}) {
    // For friendly name Ethernet 2 this runs interface ip set address "Ethernet 2" dhcp, then the
    // same for dns, each hidden; the return value is not checked, and the 1.5 s sleep gives each
    // command time to run.
    machine.shell().ShellExecute(L"open", netsh, head + friendlyName + L"\" dhcp", std::nullopt, os::kSwHide);
    machine.clock().Sleep(kNetshRunMs);
  }
  return true;
}

}  // namespace QV
