// A simulated machine holding something in every place a repair writes, for the journal's tests:
// one adapter with a static DNS server, a disabled and stopped "Dhcp" service, a hosts file with
// two foreign lines, a proxy in the Internet settings.
#pragma once

#include <string>

#include "items/connection/dhcp_service_places.h"
#include "items/net_fix_item.h"
#include "os/internet_options.h"
#include "os/sim/sim_machine.h"

namespace QV {
namespace journal {
namespace testing {

constexpr const wchar_t* kAdapterGuid = L"{3F6A8B1C-52D4-4E8A-9C17-0B2D4E6F8A01}";
constexpr const wchar_t* kHostsDirectory = L"C:\\Windows\\System32\\drivers\\etc";
constexpr const wchar_t* kHostsFile = L"C:\\Windows\\System32\\drivers\\etc\\hosts";
constexpr const wchar_t* kJournalFolder = L"C:\\ProgramData\\Linkmend\\journal";
constexpr const char* kHostsBytes =
    "# hosts\r\n127.0.0.1 localhost\r\n10.1.2.3   intranet.corp\r\n192.168.5.5 nas.local\r\n";

inline std::wstring InterfaceKey() { return std::wstring(kTcpipInterfacesKey) + kAdapterGuid; }

inline void FurnishMachine(os::sim::SimMachine& machine) {
  auto& registry = machine.sim_registry();
  registry.PutString(os::HkeyLocalMachine(), L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters",
                     L"DataBasePath", kHostsDirectory);
  registry.PutString(os::HkeyLocalMachine(), InterfaceKey(), L"NameServer", L"198.51.100.53");
  registry.PutDword(os::HkeyLocalMachine(), InterfaceKey(), L"EnableDHCP", 0);
  registry.PutString(os::HkeyLocalMachine(), InterfaceKey(), L"Domain", L"corp.example");
  registry.Put(os::HkeyLocalMachine(), kDhcpServiceKey, L"DependOnService",
               os::RegValue{os::kRegMultiSz, os::RegMultiStringData({L"Tcpip"})});
  os::sim::SimServices::Service dhcp;
  dhcp.startType = os::kServiceDisabled;
  dhcp.state = os::kServiceStopped;
  machine.sim_services().AddService(kDhcpServiceName, dhcp);
  machine.sim_files().PutFile(kHostsFile, kHostsBytes);
  machine.sim_internet().SetFlags(os::kProxyTypeDirect | os::kProxyTypeProxy);
  machine.sim_internet().SetText(os::kPerConnProxyServer, std::wstring(L"198.51.100.80:3128"));
  machine.sim_network().AddInterface(os::InterfaceEntry{11, std::wstring(L"\\DEVICE\\TCPIP_") + kAdapterGuid});
  machine.sim_network().SetFriendlyName(std::wstring(L"\\DEVICE\\TCPIP_") + kAdapterGuid, L"Local Area Connection");
}

constexpr const char* kRepairedHostsBytes =
    "# hosts\r\n127.0.0.1 localhost\r\n#10.1.2.3   intranet.corp\r\n#192.168.5.5 nas.local\r\n";

// What the repairs of a fix do to the furnished machine, through the OS seam: the DNS servers
// replaced, DHCP switched on, the service set to start automatically and started, the foreign
// hosts lines commented out, the proxy switched off.
inline void RepairAsTheItemsDo(os::sim::SimMachine& machine) {
  os::Machine& seam = machine;
  seam.registry().SHSetValue(os::HkeyLocalMachine(), InterfaceKey(), L"NameServer", os::kRegSz,
                             os::RegStringData(L"114.114.114.114"));
  seam.registry().SHSetValue(os::HkeyLocalMachine(), InterfaceKey(), L"EnableDHCP", os::kRegDword,
                             os::RegDwordData(1));
  os::sim::SimServices::Service dhcp = *machine.sim_services().Get(kDhcpServiceName);
  dhcp.startType = os::kServiceAutoStart;
  dhcp.state = os::kServiceRunning;
  machine.sim_services().AddService(kDhcpServiceName, dhcp);
  machine.sim_files().PutFile(kHostsFile, kRepairedHostsBytes);
  machine.sim_internet().SetFlags(os::kProxyTypeDirect);
}

}  // namespace testing
}  // namespace journal
}  // namespace QV
