// The simulated machine's DHCP client: what the DHCP server on each adapter's network hands out,
// and the lease calls (IpReleaseAddress, IpRenewAddress) and DHCP switches carried out on the
// adapters as Windows does them. A lease comes only while the "Dhcp" service runs, to an adapter
// on DHCP whose link is up; otherwise the call fails and the adapter stays as it was.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/network.h"

namespace os {
namespace sim {

class SimNetwork;
class SimRegistry;
class SimServices;

class SimDhcpClient {
 public:
  // What the DHCP server answers an adapter with.
  struct Offer {
    std::string server;
    std::string address;
    std::string mask;
    std::optional<std::string> gateway;
    bool gatewayAnswersArp = true;
    std::vector<std::string> dnsServers;
  };

  SimDhcpClient(SimNetwork& network, SimServices& services, SimRegistry& registry)
      : network_(network), services_(services), registry_(registry) {}

  // Set-up: the server on the network of the adapter with this instance name. An adapter without
  // one gets no answer, and Windows' automatic private address after a renewal.
  void SetOffer(const std::string& adapterName, const Offer& offer);

  // IpReleaseAddress and IpRenewAddress for an interface-table entry; *outcome says what changed.
  std::uint32_t Release(const InterfaceEntry& entry, std::wstring* outcome);
  std::uint32_t Renew(const InterfaceEntry& entry, std::wstring* outcome);

  // Whether the "Dhcp" service is running now.
  bool ServiceRunning();
  // Turns DHCP on for the adapter and asks for a lease, as a switch to DHCP does; the service
  // must be running. What it did, as a text.
  std::wstring SwitchToDhcp(const std::string& adapterName);
  // The DNS servers the adapter's lease carries (none without a lease).
  std::vector<std::string> LeaseDnsServers(const std::string& adapterName);

 private:
  // Asks the server for a lease for adapter (on DHCP, link up, service running) and applies it.
  std::wstring Lease(AdapterInfo* adapter, std::uint32_t* result);
  // True when the adapter's interface key holds DNS servers of its own ("NameServer"), which
  // a lease does not replace.
  bool HasStaticDns(const std::string& adapterName);
  std::optional<Offer> OfferFor(const std::string& adapterName);
  std::uint32_t LeaseAdapter(const InterfaceEntry& entry, std::optional<AdapterInfo>* adapter, std::wstring* outcome);

  SimNetwork& network_;
  SimServices& services_;
  SimRegistry& registry_;
  std::mutex lock_;
  std::map<std::string, Offer> offers_;  // by upper-cased instance name
};

// True when the address is a lease's: neither 0.0.0.0 nor an automatic private (169.254.x.x) one.
bool IsLeasedAddress(const std::string& address);

}  // namespace sim
}  // namespace os
