/*
 * Names the NameServer value under any interface key of the TCP/IP parameters as the DNS item's
 * write, and its two lasting effects: the cache flush and whatever netsh changed.
 */
#include "items/dns/dns_places.h"

#include "items/connection/dhcp_service_places.h"
#include "items/net_fix_item.h"

namespace QV {

std::vector<RepairPlace> DnsRepairPlaces() {
  return {RegistryPlace(kItemDns, os::HkeyLocalMachine(), std::wstring(kTcpipInterfacesKey) + kAnySubkey,
                        {L"NameServer"})};
}

std::vector<LastingEffect> DnsLastingEffects() {
  return {{kItemDns, "the DNS resolver cache flush of the DNS repair"},
          {kItemDns, "what netsh did, if the DNS repair started it to set the adapter's DNS servers"}};
}

}  // namespace QV
