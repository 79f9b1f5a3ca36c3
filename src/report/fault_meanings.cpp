#include "report/fault_meanings.h"

#include <cstdio>

namespace QV {
namespace report {
namespace {

struct BitMeaning {
  uint32_t bit;
  const char* meaning;
};

// A table ends with a zero bit.
const BitMeaning kAdapterLinkCheck[] = {
    {0x1, "no network card is installed"},
    {0x2, "the cable is unplugged: the wired adapter's medium is disconnected while its hardware is ready"},
    {0x4, "network cards are installed but none of them is usable"},
    {0x8, "the wireless link is down: the wireless adapter's medium is disconnected"},
    {0, nullptr}};

const BitMeaning kIpConfigCheck[] = {
    {0x1, "the adapter uses DHCP but has no address, or only a link-local one (169.254.x.x)"},
    {0x2, "the adapter has no address, or its gateway is outside its subnet"},
    {0x4, "the gateway did not answer ARP in two attempts"},
    {0, nullptr}};

const BitMeaning kDhcpServiceCheck[] = {
    {0x1,
     "DHCP is disabled for the adapter (\"EnableDHCP\" is 0 or unreadable), or the gateway of the "
     "statically addressed adapter is outside its subnet or does not answer ARP"},
    {0x2, "the \"Dhcp\" service's \"DependOnService\" list is not the expected one"},
    {0x4, "the \"Dhcp\" service is neither running nor starting"},
    {0, nullptr}};

const BitMeaning kDnsCheck[] = {
    {0x2, "a DNS server of the adapter is in the suspicious DNS server list"},
    {0x4, "the web was unreachable and a name did not resolve"},
    {0, nullptr}};

const BitMeaning kHostsFileCheck[] = {
    {0x1, "the hosts file holds lines other than comments, the localhost line and the suite's DNS pins"},
    {0, nullptr}};

const BitMeaning kProxyCheck[] = {
    {0x1, "the default connection sends traffic through a proxy server or an automatic configuration script"},
    {0, nullptr}};

const BitMeaning kWebCheck[] = {{0x1, "no web portal answered the HTTP probe"}, {0, nullptr}};

const BitMeaning kNoBits[] = {{0, nullptr}};

const BitMeaning kIpConfigRepair[] = {
    {0xC0000000u, "no DHCP lease was released and renewed: the interface table was unreadable or empty"},
    {0, nullptr}};

const BitMeaning kDhcpServiceRepair[] = {
    {0x1, "the adapter could not be switched back to DHCP"},
    {0x2, "the \"DependOnService\" list could not be written"},
    {0x4, "the \"Dhcp\" service could not be opened or reconfigured"},
    {0x10000, "the \"Dhcp\" service was reconfigured but did not reach the running state"},
    {0, nullptr}};

const BitMeaning kDnsRepair[] = {
    {0x1, "the adapter was not found, or pointing its DNS back to DHCP or 114.114.114.114 failed"},
    {0, nullptr}};

const BitMeaning kHostsFileRepair[] = {{0x1, "the hosts file could not be rewritten"}, {0, nullptr}};

const BitMeaning kProxyRepair[] = {{0x1, "the connection could not be switched to direct access"}, {0, nullptr}};

const BitMeaning kWebRepair[] = {{0x1, "the web still does not answer the HTTP probe"}, {0, nullptr}};

const BitMeaning* CheckTable(int32_t itemId) {
  switch (itemId) {
    case 0: return kAdapterLinkCheck;
    case 1: return kIpConfigCheck;
    case 2: return kDhcpServiceCheck;
    case 3: return kDnsCheck;
    case 4: return kHostsFileCheck;
    case 5: return kProxyCheck;
    case 6: return kWebCheck;
    default: return kNoBits;
  }
}

const BitMeaning* RepairTable(int32_t itemId) {
  switch (itemId) {
    case 1: return kIpConfigRepair;
    case 2: return kDhcpServiceRepair;
    case 3: return kDnsRepair;
    case 4: return kHostsFileRepair;
    case 5: return kProxyRepair;
    case 6: return kWebRepair;
    default: return kNoBits;  // the adapter link item has nothing to repair
  }
}

std::string UnknownBits(uint32_t bits) {
  char text[32];
  std::snprintf(text, sizeof text, "unknown bit 0x%X", static_cast<unsigned>(bits));
  return text;
}

// A table entry may name several bits together (0xC0000000); it applies when all of them are set.
// Each remaining bit is reported on its own.
std::vector<std::string> Decode(const BitMeaning* table, uint32_t word) {
  std::vector<std::string> meanings;
  uint32_t left = word;
  for (const BitMeaning* entry = table; entry->bit != 0; ++entry) {
    if ((left & entry->bit) == entry->bit) {
      meanings.push_back(entry->meaning);
      left &= ~entry->bit;
    }
  }
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if (left & bit) meanings.push_back(UnknownBits(bit));
  }
  return meanings;
}

}  // namespace

const char* ItemName(int32_t itemId) {
  static const char* const kNames[] = {"adapter link",  "IP configuration", "DHCP service",    "DNS",
                                       "hosts file",    "browser proxy",    "web reachability", "pass"};
  return itemId >= 0 && itemId <= 7 ? kNames[itemId] : "unknown item";
}

std::vector<std::string> CheckFaultMeanings(int32_t itemId, uint32_t fault) {
  return Decode(CheckTable(itemId), fault);
}

std::vector<std::string> RepairResultMeanings(int32_t itemId, uint32_t result) {
  return Decode(RepairTable(itemId), result);
}

std::string Advice(int32_t itemId, uint32_t fault) {
  if (fault == 0) return std::string();
  switch (itemId) {
    case 0:
      if (fault & 0x2) return "plug the network cable in, or check the switch port";
      if (fault & 0x8) return "reconnect to the wireless network";
      return "check that a network card is installed and enabled in the Device Manager";
    case 6:
      return "if the other items are sound, the network beyond this machine may be down";
    default:
      return std::string();  // the item's own repair: the report's closing line names "fix"
  }
}

}  // namespace report
}  // namespace QV
