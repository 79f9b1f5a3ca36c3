#include "items/dns/dns_places.h"

#include "items/connection/dhcp_service_places.h"
#include "items/net_fix_item.h"

namespace QV {

std::vector<RepairPlace> DnsRepairPlaces() {
  RepairPlace servers;
  servers.writer = kItemDns;
  servers.root = os::HkeyLocalMachine();
  servers.key = std::wstring(kTcpipInterfacesKey) + kAnySubkey;
  servers.values = {L"NameServer"};
  return {servers};
}

std::vector<LastingEffect> DnsLastingEffects() {
  return {{kItemDns, "the DNS resolver cache flush of the DNS repair"},
          {kItemDns, "what netsh did, if the DNS repair started it to set the adapter's DNS servers"}};
}

}  // namespace QV
