#include "items/connection/dhcp_service_places.h"

#include "items/net_fix_item.h"

namespace QV {

std::vector<RepairPlace> DhcpServiceRepairPlaces() {
  RepairPlace adapter;
  adapter.writer = kItemDhcp;
  adapter.root = os::HkeyLocalMachine();
  adapter.key = std::wstring(kTcpipInterfacesKey) + kAnySubkey;
  adapter.values = {L"EnableDHCP",
                    L"DefaultGateway",
                    L"DefaultGatewayMetric",
                    L"IPAddress",
                    L"NameServer",
                    L"IPAutoconfigurationAddress",
                    L"IPAutoconfigurationMask",
                    L"IPAutoconfigurationSeed"};
  RepairPlace dependencies;
  dependencies.writer = kItemDhcp;
  dependencies.root = os::HkeyLocalMachine();
  dependencies.key = kDhcpServiceKey;
  dependencies.values = {L"DependOnService"};
  RepairPlace service;
  service.writer = kItemDhcp;
  service.kind = PlaceKind::kService;
  service.service = kDhcpServiceName;
  return {adapter, dependencies, service};
}

std::vector<LastingEffect> ConnectionLastingEffects() {
  return {{kItemConnect, "the address lease renewal of the IP configuration repair"},
          {kItemDhcp, "what netsh did, if the DHCP service repair started it to hand the adapter back to DHCP"}};
}

}  // namespace QV
