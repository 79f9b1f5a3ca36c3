// The seven diagnosis items as one table: each item's id, its short key, the name the programs
// show, and the bits of the two words it reports (the fault word its check writes and the word its
// repair leaves), each bit with its meaning and what a person can do about it. The module's items,
// its progress rules, the reports and both programs read their facts from here.
//
// Ids are the order in which every pass visits the items, and that order carries one rule of its
// own: item 0's check sets the module's network-reachable flag, which the checks of items 1, 2 and
// 3 read later in the same pass. An item that reads the flag must come after item 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "linkmend/linkmend_data.h"

namespace QV {
namespace catalogue {

// One bit, or a group of bits that only mean something together, of a word an item reports.
struct BitInfo {
  uint32_t bits;
  const char* meaning;  // what is wrong while these bits are set
  const char* advice;   // what a person can do about it; null when the item's own repair is the answer
};

struct ItemInfo {
  int32_t id;
  const char* key;    // in record traces: "adapter-link", "ip-config", ...
  const char* name;   // in reports: "adapter link", "IP configuration", ...
  const BitInfo* checkBits;  // the check's fault word
  size_t checkBitCount;
  const BitInfo* repairBits;  // what the repair's word says is still wrong after it
  size_t repairBitCount;
  const char* advice;  // what a person can do when a fault stays and no bit says more; may be null
};

// --- Item 0: adapter hardware and link. Its repair changes nothing.
namespace adapter_link {
constexpr int32_t kId = 0;
constexpr uint32_t kNoNetworkCard = 0x1;
constexpr uint32_t kCableUnplugged = 0x2;
constexpr uint32_t kNoUsableAdapter = 0x4;
constexpr uint32_t kWirelessDown = 0x8;
}  // namespace adapter_link

// --- Item 1: IP configuration and gateway.
namespace ip_config {
constexpr int32_t kId = 1;
constexpr uint32_t kNoDhcpAddress = 0x1;
constexpr uint32_t kBadSubnet = 0x2;
constexpr uint32_t kGatewaySilent = 0x4;
// Repair: no lease was released and renewed.
constexpr uint32_t kNothingRenewed = 0xC0000000u;
}  // namespace ip_config

// --- Item 2: DHCP client service.
namespace dhcp_service {
constexpr int32_t kId = 2;
constexpr uint32_t kAdapterNotDhcp = 0x1;
constexpr uint32_t kBadDependencies = 0x2;
constexpr uint32_t kServiceNotRunning = 0x4;
// Repair: the service was reconfigured but did not reach the running state. A repair word of
// exactly this value has a record state of its own (kStateRepairNeedsRestart).
constexpr uint32_t kServiceNotStarted = 0x10000;
}  // namespace dhcp_service

// --- Item 3: DNS servers and name resolution.
namespace dns {
constexpr int32_t kId = 3;
constexpr uint32_t kSuspiciousServer = 0x2;
constexpr uint32_t kResolutionFailed = 0x4;
// Repair: the adapter's DNS could not be handed back.
constexpr uint32_t kRepairFailed = 0x1;
}  // namespace dns

// --- Item 4: hosts file. The same bit in both words.
namespace hosts_file {
constexpr int32_t kId = 4;
constexpr uint32_t kForeignLines = 0x1;
}  // namespace hosts_file

// --- Item 5: browser proxy. The same bit in both words.
namespace proxy {
constexpr int32_t kId = 5;
constexpr uint32_t kProxyInUse = 0x1;
}  // namespace proxy

// --- Item 6: web reachability. The same bit in both words.
namespace web {
constexpr int32_t kId = 6;
constexpr uint32_t kProbeFailed = 0x1;
}  // namespace web

constexpr int32_t kItemCount = 7;
constexpr int32_t kLastItemId = kItemCount - 1;

// Records of a pass as a whole (stop records, the repair-all and strong repair records) carry
// kPassItemId, 7, in their item field. That value is part of the host's contract and never moves:
// an item with id 7 is told apart from the pass by the record's kind.
static_assert(kPassItemId == 7, "the pass's item id is fixed by the host's contract");
static_assert(dhcp_service::kServiceNotStarted == kRepairResultRestart,
              "the DHCP service repair's not-started word is the repair result with a state of its own");

// Two bits mean the same in every item that passes on the adapter selection's result.
constexpr uint32_t kSelectionNoNetworkCard = adapter_link::kNoNetworkCard;
constexpr uint32_t kSelectionNoUsableAdapter = adapter_link::kNoUsableAdapter;

namespace detail {

constexpr BitInfo kAdapterLinkCheck[] = {
    {adapter_link::kNoNetworkCard, "no network card is installed",
     "check that a network card is installed and enabled in the Device Manager"},
    {adapter_link::kCableUnplugged,
     "the cable is unplugged: the wired adapter's medium is disconnected while its hardware is ready",
     "plug the network cable in, or check the switch port"},
    {adapter_link::kNoUsableAdapter, "network cards are installed but none of them is usable",
     "check that a network card is installed and enabled in the Device Manager"},
    {adapter_link::kWirelessDown, "the wireless link is down: the wireless adapter's medium is disconnected",
     "reconnect to the wireless network"},
};

constexpr BitInfo kIpConfigCheck[] = {
    {ip_config::kNoDhcpAddress, "the adapter uses DHCP but has no address, or only a link-local one (169.254.x.x)",
     nullptr},
    {ip_config::kBadSubnet, "the adapter has no address, or its gateway is outside its subnet", nullptr},
    {ip_config::kGatewaySilent, "the gateway did not answer ARP in two attempts", nullptr},
};
constexpr BitInfo kIpConfigRepair[] = {
    {ip_config::kNothingRenewed,
     "no DHCP lease was released and renewed: the interface table was unreadable or empty", nullptr},
};

constexpr BitInfo kDhcpServiceCheck[] = {
    {dhcp_service::kAdapterNotDhcp,
     "DHCP is disabled for the adapter (\"EnableDHCP\" is 0 or unreadable), or the gateway of the "
     "statically addressed adapter is outside its subnet or does not answer ARP",
     nullptr},
    {dhcp_service::kBadDependencies, "the \"Dhcp\" service's \"DependOnService\" list is not the expected one",
     nullptr},
    {dhcp_service::kServiceNotRunning, "the \"Dhcp\" service is neither running nor starting", nullptr},
};
constexpr BitInfo kDhcpServiceRepair[] = {
    {dhcp_service::kAdapterNotDhcp, "the adapter could not be switched back to DHCP", nullptr},
    {dhcp_service::kBadDependencies, "the \"DependOnService\" list could not be written", nullptr},
    {dhcp_service::kServiceNotRunning, "the \"Dhcp\" service could not be opened or reconfigured", nullptr},
    {dhcp_service::kServiceNotStarted,
     "the \"Dhcp\" service was reconfigured but did not reach the running state", nullptr},
};

constexpr BitInfo kDnsCheck[] = {
    {dns::kSuspiciousServer, "a DNS server of the adapter is in the suspicious DNS server list", nullptr},
    {dns::kResolutionFailed, "the web was unreachable and a name did not resolve", nullptr},
};
constexpr BitInfo kDnsRepair[] = {
    {dns::kRepairFailed, "the adapter was not found, or pointing its DNS back to DHCP or 114.114.114.114 failed",
     nullptr},
};

constexpr BitInfo kHostsFileCheck[] = {
    {hosts_file::kForeignLines,
     "the hosts file holds lines other than comments, the localhost line and the suite's DNS pins", nullptr},
};
constexpr BitInfo kHostsFileRepair[] = {
    {hosts_file::kForeignLines, "the hosts file could not be rewritten", nullptr},
};

constexpr BitInfo kProxyCheck[] = {
    {proxy::kProxyInUse,
     "the default connection sends traffic through a proxy server or an automatic configuration script", nullptr},
};
constexpr BitInfo kProxyRepair[] = {
    {proxy::kProxyInUse, "the connection could not be switched to direct access", nullptr},
};

constexpr BitInfo kWebCheck[] = {
    {web::kProbeFailed, "no web portal answered the HTTP probe",
     "if the other items are sound, the network beyond this machine may be down"},
};
constexpr BitInfo kWebRepair[] = {
    {web::kProbeFailed, "the web still does not answer the HTTP probe", nullptr},
};

template <size_t N>
constexpr size_t Count(const BitInfo (&)[N]) {
  return N;
}

}  // namespace detail

constexpr ItemInfo kItems[kItemCount] = {
    {adapter_link::kId, "adapter-link", "adapter link", detail::kAdapterLinkCheck,
     detail::Count(detail::kAdapterLinkCheck), nullptr, 0, nullptr},
    {ip_config::kId, "ip-config", "IP configuration", detail::kIpConfigCheck, detail::Count(detail::kIpConfigCheck),
     detail::kIpConfigRepair, detail::Count(detail::kIpConfigRepair), nullptr},
    {dhcp_service::kId, "dhcp-service", "DHCP service", detail::kDhcpServiceCheck,
     detail::Count(detail::kDhcpServiceCheck), detail::kDhcpServiceRepair, detail::Count(detail::kDhcpServiceRepair),
     nullptr},
    {dns::kId, "dns", "DNS", detail::kDnsCheck, detail::Count(detail::kDnsCheck), detail::kDnsRepair,
     detail::Count(detail::kDnsRepair), nullptr},
    {hosts_file::kId, "hosts-file", "hosts file", detail::kHostsFileCheck, detail::Count(detail::kHostsFileCheck),
     detail::kHostsFileRepair, detail::Count(detail::kHostsFileRepair), nullptr},
    {proxy::kId, "proxy", "browser proxy", detail::kProxyCheck, detail::Count(detail::kProxyCheck),
     detail::kProxyRepair, detail::Count(detail::kProxyRepair), nullptr},
    {web::kId, "web", "web reachability", detail::kWebCheck, detail::Count(detail::kWebCheck), detail::kWebRepair,
     detail::Count(detail::kWebRepair), nullptr},
};

// Row k describes item k.
constexpr bool RowsInIdOrder() {
  for (int32_t row = 0; row < kItemCount; ++row) {
    if (kItems[row].id != row) return false;
  }
  return true;
}
static_assert(RowsInIdOrder(), "kItems holds item k in row k");

// The row of an item id, null for any other value (kPassItemId included).
inline const ItemInfo* FindItem(int32_t id) {
  return id >= 0 && id < kItemCount ? &kItems[id] : nullptr;
}

}  // namespace catalogue
}  // namespace QV
