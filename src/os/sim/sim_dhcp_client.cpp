/*
 * Carries out the simulated DHCP client's work on the simulated network, services and registry.
 * Release and Renew first pass LeaseAdapter's checks (an adapter found by the interface's instance
 * name, the "Dhcp" service running, the adapter on DHCP), and Renew also needs a link. Lease then
 * applies the stored offer or an automatic private address, writes the adapter back with
 * UpdateAdapter, and replaces its DNS servers unless the registry holds its own. Offers live in a
 * mutex-guarded map keyed by upper-cased instance name; Release and Renew return a Win32 code with
 * a text, SwitchToDhcp the text alone.
 */
#include "os/sim/sim_dhcp_client.h"

#include "os/registry.h"
#include "os/services.h"
#include "os/sim/sim_fold.h"
#include "os/sim/sim_network.h"
#include "os/sim/sim_registry.h"
#include "os/sim/sim_services.h"

namespace os {
namespace sim {
namespace {

constexpr const wchar_t* kInterfacePrefix = L"\\DEVICE\\TCPIP_";
constexpr const wchar_t* kInterfacesKey = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr std::uint32_t kErrorSemTimeout = 121;          // no DHCP server answered
constexpr std::uint32_t kErrorServiceNotActive = 1062;   // the DHCP client is not running

// Widens byte by byte, which keeps ASCII text intact.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Upper(const std::string& text) {
  std::string upper = text;
  // Only ASCII letters are raised, so "{ab-1}" and "{AB-1}" reach the same offer.
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper;
}

// The instance name in "\\DEVICE\\TCPIP_{GUID}"; empty for any other name.
std::string AdapterNameOf(const InterfaceEntry& entry) {
  // The prefix is compared folded, so any letter case of the device name matches; the rest is
  // narrowed one wchar_t to one char.
  const std::wstring prefix = FoldName(kInterfacePrefix);
  if (FoldName(entry.name).compare(0, prefix.size(), prefix) != 0) return std::string();
  std::string name;
  for (wchar_t c : entry.name.substr(prefix.size())) name.push_back(static_cast<char>(c));
  return name;
}

void SetAddress(AdapterInfo* adapter, const std::string& address, const std::string& mask,
                const std::optional<std::string>& gateway, const std::string& server) {
  adapter->ipAddressList = {{address, mask}};
  adapter->gatewayList = {{gateway.value_or("0.0.0.0"), gateway ? "255.255.255.255" : "0.0.0.0"}};
  adapter->dhcpServer = {server, "255.255.255.255"};
}

}  // namespace

bool IsLeasedAddress(const std::string& address) {
  return !address.empty() && address != "0.0.0.0" && address.compare(0, 8, "169.254.") != 0;
}

void SimDhcpClient::SetOffer(const std::string& adapterName, const Offer& offer) {
  std::lock_guard<std::mutex> hold(lock_);
  // A later offer for the same name, in any letter case, replaces the earlier one.
  offers_[Upper(adapterName)] = offer;
}

std::optional<SimDhcpClient::Offer> SimDhcpClient::OfferFor(const std::string& adapterName) {
  std::lock_guard<std::mutex> hold(lock_);
  auto offer = offers_.find(Upper(adapterName));
  if (offer == offers_.end()) return std::nullopt;
  // A copy is returned so the caller can use it after the lock is released.
  return offer->second;
}

bool SimDhcpClient::ServiceRunning() {
  const std::optional<SimServices::Service> service = services_.Get(L"Dhcp");
  // A missing service, or one still start-pending, counts as not running.
  return service && service->state == kServiceRunning;
}

bool SimDhcpClient::HasStaticDns(const std::string& adapterName) {
  const std::optional<RegValue> value = registry_.Get(HkeyLocalMachine(), kInterfacesKey + Wide(adapterName), L"NameServer");
  // A NameServer of another type or with an empty string does not count, so an empty value lets a
  // lease set DNS.
  return value && (value->type == kRegSz || value->type == kRegExpandSz) && !RegDataString(value->data).empty();
}

std::wstring SimDhcpClient::Lease(AdapterInfo* adapter, std::uint32_t* result) {
  const std::optional<Offer> offer = OfferFor(adapter->adapterName);
  const bool keepDns = HasStaticDns(adapter->adapterName);
  if (!offer) {
    // No server answered: Windows configures an automatic private address of its own.
    const std::uint8_t a = adapter->address.size() > 4 ? adapter->address[4] : 0;
    const std::uint8_t b = adapter->address.size() > 5 ? adapter->address[5] : 0;
    const std::string address = "169.254." + std::to_string(a % 254 + 1) + "." + std::to_string(b % 254 + 1);
    SetAddress(adapter, address, "255.255.0.0", std::nullopt, std::string());
    network_.UpdateAdapter(*adapter);
    // DNS is cleared so no server from an earlier lease stays in use.
    if (!keepDns) network_.SetDnsServers(adapter->index, {});
    *result = kErrorSemTimeout;
    return L"no DHCP server answered: automatic private address " + Wide(address);
  }
  SetAddress(adapter, offer->address, offer->mask, offer->gateway, offer->server);
  network_.UpdateAdapter(*adapter);
  if (!keepDns) network_.SetDnsServers(adapter->index, offer->dnsServers);
  // The gateway becomes reachable by ARP only when the offer says it answers.
  if (offer->gateway && offer->gatewayAnswersArp) network_.AddArpNeighbour(network_.InetAddr(*offer->gateway));
  *result = kErrorSuccess;
  return L"leased " + Wide(offer->address) + L"/" + Wide(offer->mask) + L" from " + Wide(offer->server);
}

// The adapter a lease call works on, or why the call changes nothing: no such adapter, the
// service stopped, or an adapter that does not use DHCP.
std::uint32_t SimDhcpClient::LeaseAdapter(const InterfaceEntry& entry, std::optional<AdapterInfo>* adapter,
                                          std::wstring* outcome) {
  *adapter = network_.FindAdapter(AdapterNameOf(entry));
  // The checks run in this order, so a static adapter whose service is stopped reports the
  // service, not DHCP.
  if (!*adapter) {
    *outcome = L"changed nothing: no adapter has this interface";
    return kErrorInvalidParameter;
  }
  if (!ServiceRunning()) {
    *outcome = L"changed nothing: the DHCP Client service is not running";
    return kErrorServiceNotActive;
  }
  if ((*adapter)->dhcpEnabled == 0) {
    *outcome = L"changed nothing: the adapter does not use DHCP";
    return kErrorInvalidParameter;
  }
  return kErrorSuccess;
}

std::uint32_t SimDhcpClient::Release(const InterfaceEntry& entry, std::wstring* outcome) {
  std::optional<AdapterInfo> adapter;
  const std::uint32_t refused = LeaseAdapter(entry, &adapter, outcome);
  if (refused != kErrorSuccess) return refused;
  // Release needs no link; it zeroes the address and gateway and clears DNS unless the adapter has
  // its own.
  SetAddress(&*adapter, "0.0.0.0", "0.0.0.0", std::nullopt, std::string());
  network_.UpdateAdapter(*adapter);
  if (!HasStaticDns(adapter->adapterName)) network_.SetDnsServers(adapter->index, {});
  *outcome = L"address released";
  return kErrorSuccess;
}

std::uint32_t SimDhcpClient::Renew(const InterfaceEntry& entry, std::wstring* outcome) {
  std::optional<AdapterInfo> adapter;
  const std::uint32_t refused = LeaseAdapter(entry, &adapter, outcome);
  if (refused != kErrorSuccess) return refused;
  // The link is checked only after LeaseAdapter's checks, so a missing adapter or stopped service
  // is reported first.
  if (!network_.HasLink(adapter->index)) {
    *outcome = L"changed nothing: the adapter has no link";
    return kErrorNetworkUnreachable;
  }
  std::uint32_t result = kErrorSuccess;
  *outcome = Lease(&*adapter, &result);
  return result;
}

std::wstring SimDhcpClient::SwitchToDhcp(const std::string& adapterName) {
  std::optional<AdapterInfo> adapter = network_.FindAdapter(adapterName);
  if (!adapter) return L"changed nothing: no such adapter";
  if (!ServiceRunning()) return L"changed nothing: the DHCP Client service is not running";
  // dhcpEnabled is set on the local copy, which UpdateAdapter stores on either path below;
  // EnableDHCP is written before the link check, so it is on even when no lease follows.
  adapter->dhcpEnabled = 1;
  registry_.PutDword(HkeyLocalMachine(), kInterfacesKey + Wide(adapterName), L"EnableDHCP", 1);
  if (!network_.HasLink(adapter->index)) {
    SetAddress(&*adapter, "0.0.0.0", "0.0.0.0", std::nullopt, std::string());
    network_.UpdateAdapter(*adapter);
    return L"DHCP on; no lease: the adapter has no link";
  }
  std::uint32_t result = kErrorSuccess;
  // The lease's Win32 result is dropped; only the text tells an automatic private address from a
  // lease.
  return L"DHCP on; " + Lease(&*adapter, &result);
}

std::vector<std::string> SimDhcpClient::LeaseDnsServers(const std::string& adapterName) {
  const std::optional<AdapterInfo> adapter = network_.FindAdapter(adapterName);
  if (!adapter || adapter->dhcpEnabled == 0 || adapter->ipAddressList.empty() ||
      !IsLeasedAddress(adapter->ipAddressList.front().ipAddress)) {
    return {};
  }
  const std::optional<Offer> offer = OfferFor(adapterName);
  // The servers come from the offer as it stands at the time of the call.
  return offer ? offer->dnsServers : std::vector<std::string>();
}

}  // namespace sim
}  // namespace os
