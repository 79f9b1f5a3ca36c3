#include "os/sim/sim_dhcp_client.h"

#include <gtest/gtest.h>

#include "os/registry.h"
#include "os/services.h"
#include "os/sim/sim_machine.h"

namespace os {
namespace sim {
namespace {

constexpr const wchar_t* kKey =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{AB-1}";
const InterfaceEntry kEntry{11, L"\\DEVICE\\TCPIP_{AB-1}"};

// The defaults give a renewal that succeeds; cases set the leading fields positionally, so
// {kServiceStopped} changes only the service state.
struct Conditions {
  std::uint32_t dhcpState = kServiceRunning;
  std::uint32_t operStatus = kIfOperStatusOperational;
  bool dhcpEnabled = true;
  bool offer = true;
  const wchar_t* nameServer = L"";
};

// A DHCP adapter left with an automatic private address and no DNS server.
void BuildMachine(SimMachine& machine, const Conditions& conditions) {
  AdapterInfo adapter;
  adapter.adapterName = "{AB-1}";
  adapter.index = 11;
  adapter.address = {0, 1, 2, 3, 4, 5};
  adapter.dhcpEnabled = conditions.dhcpEnabled ? 1 : 0;
  adapter.ipAddressList = {{"169.254.83.20", "255.255.0.0"}};
  adapter.gatewayList = {{"0.0.0.0", "0.0.0.0"}};
  machine.sim_network().AddAdapter(adapter);
  IfRow row;
  row.index = 11;
  row.operStatus = conditions.operStatus;
  machine.sim_network().AddIfRow(row);
  machine.sim_network().AddInterface(kEntry);
  machine.sim_network().SetDnsServers(11, {"10.9.9.9"});
  // An empty NameServer means the adapter has no DNS servers of its own, so a lease replaces the
  // network's 10.9.9.9.
  machine.sim_registry().PutString(HkeyLocalMachine(), kKey, L"NameServer", conditions.nameServer);
  SimServices::Service dhcp;
  dhcp.state = conditions.dhcpState;
  if (dhcp.state == kServiceStartPending) dhcp.startMs = std::nullopt;  // a start that never completes
  machine.sim_services().AddService(L"Dhcp", dhcp);
  if (conditions.offer) {
    // Set under a lower-case name, so the lookup for "{AB-1}" only works because offers ignore
    // letter case.
    machine.sim_dhcp_client().SetOffer("{ab-1}", {"192.168.1.1", "192.168.1.10", "255.255.255.0", "192.168.1.1", true,
                                                  {"192.168.1.1", "192.168.1.2"}});
  }
}

// Dereferences the lookup, so the adapter must exist.
AdapterInfo Adapter(SimMachine& machine) { return *machine.sim_network().FindAdapter("{AB-1}"); }

TEST(SimDhcpClientTest, RenewLeasesFromTheServerAndTheGatewayAnswers) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, Conditions());
  EXPECT_EQ(kErrorSuccess, machine.network().IpReleaseAddress(kEntry));
  EXPECT_EQ("0.0.0.0", Adapter(machine).ipAddressList.front().ipAddress);
  EXPECT_TRUE(machine.sim_network().DnsServers(11).empty());
  EXPECT_EQ(kErrorSuccess, machine.network().IpRenewAddress(kEntry));
  const AdapterInfo adapter = Adapter(machine);
  EXPECT_EQ("192.168.1.10", adapter.ipAddressList.front().ipAddress);
  EXPECT_EQ("255.255.255.0", adapter.ipAddressList.front().ipMask);
  EXPECT_EQ("192.168.1.1", adapter.gatewayList.front().ipAddress);
  EXPECT_EQ((std::vector<std::string>{"192.168.1.1", "192.168.1.2"}), machine.sim_network().DnsServers(11));
  std::uint32_t length = 8;
  EXPECT_EQ(kErrorSuccess, machine.network().SendArp(machine.network().InetAddr("192.168.1.1"), 0, &length));
  // Both calls leave their outcome texts, in call order.
  EXPECT_EQ((std::vector<std::wstring>{L"address released", L"leased 192.168.1.10/255.255.255.0 from 192.168.1.1"}),
            machine.sim_network().leaseOutcomes());
}

TEST(SimDhcpClientTest, RenewFailsWithoutItsConditionsAndChangesNothing) {
  const struct {
    const char* what;
    Conditions conditions;
    std::wstring outcome;
  } cases[] = {
      {"service stopped", {kServiceStopped}, L"changed nothing: the DHCP Client service is not running"},
      {"service starting", {kServiceStartPending}, L"changed nothing: the DHCP Client service is not running"},
      {"no link", {kServiceRunning, kIfOperStatusDisconnected}, L"changed nothing: the adapter has no link"},
      {"static adapter", {kServiceRunning, kIfOperStatusOperational, false},
       L"changed nothing: the adapter does not use DHCP"},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting scoped;
    SimMachine& machine = scoped.machine();
    BuildMachine(machine, c.conditions);
    EXPECT_NE(kErrorSuccess, machine.network().IpRenewAddress(kEntry)) << c.what;
    EXPECT_EQ(c.outcome, machine.sim_network().leaseOutcomes().back()) << c.what;
    EXPECT_EQ("169.254.83.20", Adapter(machine).ipAddressList.front().ipAddress) << c.what;
    EXPECT_EQ(std::vector<std::string>{"10.9.9.9"}, machine.sim_network().DnsServers(11)) << c.what;
  }
}

TEST(SimDhcpClientTest, WithoutAServerTheAdapterConfiguresAPrivateAddress) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  Conditions conditions;
  conditions.offer = false;
  BuildMachine(machine, conditions);
  // 121 is the no-server result; hardware address bytes 4 and 5 give 4 % 254 + 1 = 5 and 5 % 254 +
  // 1 = 6.
  EXPECT_EQ(121u, machine.network().IpRenewAddress(kEntry));
  const AdapterInfo adapter = Adapter(machine);
  EXPECT_EQ("169.254.5.6", adapter.ipAddressList.front().ipAddress);
  EXPECT_EQ("0.0.0.0", adapter.gatewayList.front().ipAddress);
}

TEST(SimDhcpClientTest, ALeaseKeepsTheConnectionsOwnDnsServers) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  Conditions conditions;
  conditions.nameServer = L"10.9.9.9";
  BuildMachine(machine, conditions);
  machine.network().IpReleaseAddress(kEntry);
  machine.network().IpRenewAddress(kEntry);
  EXPECT_EQ("192.168.1.10", Adapter(machine).ipAddressList.front().ipAddress);
  EXPECT_EQ(std::vector<std::string>{"10.9.9.9"}, machine.sim_network().DnsServers(11));
}

TEST(SimDhcpClientTest, InjectedLeaseFailuresComeBeforeTheClient) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, Conditions());
  // The injected code is returned before the client runs, so the address stays while the call
  // itself is still recorded.
  machine.sim_network().FailLeaseCalls(kErrorAccessDenied);
  EXPECT_EQ(kErrorAccessDenied, machine.network().IpRenewAddress(kEntry));
  EXPECT_EQ("169.254.83.20", Adapter(machine).ipAddressList.front().ipAddress);
  EXPECT_EQ(std::vector<std::wstring>{L"renew \\DEVICE\\TCPIP_{AB-1}"}, machine.sim_network().leaseCalls());
}

}  // namespace
}  // namespace sim
}  // namespace os
