/*
 * Lists what the DHCP service repair writes: addressing values under any subkey of the TCP/IP
 * interfaces key, the Dhcp service key's DependOnService value and the Dhcp service itself. It
 * also lists the lasting effects of two connection repairs, each tagged with its item.
 */
#include "items/connection/dhcp_service_places.h"

#include "items/net_fix_item.h"

namespace QV {

std::vector<RepairPlace> DhcpServiceRepairPlaces() {
  // The interfaces path already ends in a backslash, so kAnySubkey is appended to it directly.
  const std::wstring adapterKey = std::wstring(kTcpipInterfacesKey) + kAnySubkey;
  return {RegistryPlace(kItemDhcp, os::HkeyLocalMachine(), adapterKey,
                        {L"EnableDHCP", L"DefaultGateway", L"DefaultGatewayMetric", L"IPAddress", L"NameServer",
                         L"IPAutoconfigurationAddress", L"IPAutoconfigurationMask", L"IPAutoconfigurationSeed"}),
          RegistryPlace(kItemDhcp, os::HkeyLocalMachine(), kDhcpServiceKey, {L"DependOnService"}),
          ServicePlace(kItemDhcp, kDhcpServiceName)};
}

std::vector<LastingEffect> ConnectionLastingEffects() {
  return {{kItemConnect, "the address lease renewal of the IP configuration repair"},
          {kItemDhcp, "what netsh did, if the DHCP service repair started it to hand the adapter back to DHCP"}};
}

}  // namespace QV
