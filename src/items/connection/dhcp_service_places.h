// The places the DHCP service item's repair writes.
#pragma once

#include <vector>

#include "items/repair_places.h"

namespace QV {

// The TCP/IP interface key of every adapter, as the repairs name it.
constexpr const wchar_t* kTcpipInterfacesKey = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr const wchar_t* kDhcpServiceKey = L"SYSTEM\\CurrentControlSet\\Services\\Dhcp";
constexpr const wchar_t* kDhcpServiceName = L"Dhcp";

// The adapter's addressing values it hands back to DHCP, the service's dependency list and its
// start type.
std::vector<RepairPlace> DhcpServiceRepairPlaces();
// The address lease renewal of the IP configuration item and the netsh run of the DHCP service item.
std::vector<LastingEffect> ConnectionLastingEffects();

}  // namespace QV
