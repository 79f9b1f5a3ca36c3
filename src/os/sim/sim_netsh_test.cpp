/*
 * Builds a machine with one wired adapter on a static address and DNS server, a DHCP Client
 * service in a chosen state and a DHCP offer for the adapter, then runs netsh through ShellExecute
 * so SimMachine's program runner carries it out. Each test reads the outcome recorded for the
 * launch, then checks the adapter's address, its DNS list, the interface registry key and the
 * pending restarts, showing which command lines change state and which leave it as built.
 */
#include "os/sim/sim_netsh.h"

#include <gtest/gtest.h>

#include "os/registry.h"
#include "os/services.h"
#include "os/sim/sim_machine.h"

namespace os {
namespace sim {
namespace {

constexpr const wchar_t* kNetsh = L"C:\\Windows\\System32\\netsh.exe";
constexpr const wchar_t* kKey =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{AB-1}";

// One wired adapter "Local Area Connection" with a static address and a link, a DHCP server on
// its network, and netsh on the disk.
void BuildMachine(SimMachine& machine, std::uint32_t dhcpState) {
  AdapterInfo adapter;
  adapter.adapterName = "{AB-1}";
  adapter.index = 11;
  adapter.type = kMibIfTypeEthernet;
  adapter.address = {0, 1, 2, 3, 4, 5};
  adapter.ipAddressList = {{"10.0.0.50", "255.255.255.0"}};
  adapter.gatewayList = {{"10.0.0.1", "255.255.255.255"}};
  machine.sim_network().AddAdapter(adapter);
  IfRow row;
  row.index = 11;
  row.operStatus = kIfOperStatusOperational;
  machine.sim_network().AddIfRow(row);
  // The friendly name ties the connection Local Area Connection to adapter {AB-1}; netsh resolves
  // quoted names through it.
  machine.sim_network().SetFriendlyName(L"\\DEVICE\\TCPIP_{AB-1}", L"Local Area Connection");
  machine.sim_network().SetDnsServers(11, {"198.51.100.53"});
  // EnableDHCP 0 and a NameServer value give the interface the static settings that the tests
  // check were or were not changed.
  machine.sim_registry().PutDword(HkeyLocalMachine(), kKey, L"EnableDHCP", 0);
  machine.sim_registry().PutString(HkeyLocalMachine(), kKey, L"NameServer", L"198.51.100.53");
  SimServices::Service dhcp;
  dhcp.state = dhcpState;
  machine.sim_services().AddService(L"Dhcp", dhcp);
  // The lease test's expected address, gateway, server and DNS all come from this offer.
  machine.sim_dhcp_client().SetOffer("{AB-1}", {"192.168.1.1", "192.168.1.10", "255.255.255.0", "192.168.1.1", true,
                                                {"192.168.1.1"}});
  // Netsh has to be on the disk; a launch of C:\Missing\netsh.exe gets no outcome in
  // OnlyNetshThatStartsIsCarriedOut.
  machine.sim_shell().AddFile(kNetsh);
}

std::wstring Launch(SimMachine& machine, const std::wstring& parameters) {
  machine.shell().ShellExecute(L"open", kNetsh, parameters, std::nullopt, 0);
  // The newest launch is this one; "(not run)" stands for a launch left without an outcome.
  return machine.sim_shell().launches().back().outcome.value_or(L"(not run)");
}

std::string Address(SimMachine& machine) {
  return machine.sim_network().FindAdapter("{AB-1}")->ipAddressList.front().ipAddress;
}

TEST(SimNetshTest, StaticDnsSetsTheOneServerAndTheInterfaceKey) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, kServiceStopped);
  EXPECT_EQ(L"DNS server set: 114.114.114.114",
            Launch(machine, L"interface ip set dns \"local area connection\" static 114.114.114.114"));
  EXPECT_EQ(std::vector<std::string>{"114.114.114.114"}, machine.sim_network().DnsServers(11));
  EXPECT_EQ(L"114.114.114.114",
            RegDataString(machine.sim_registry().Get(HkeyLocalMachine(), kKey, L"NameServer")->data));
}

TEST(SimNetshTest, AddressFromDhcpNeedsTheRunningService) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, kServiceStopped);
  // With the service stopped, both the address and the DNS switch report the same refusal.
  EXPECT_EQ(L"changed nothing: the DHCP Client service is not running",
            Launch(machine, L"interface ip set address \"Local Area Connection\" dhcp"));
  EXPECT_EQ(L"changed nothing: the DHCP Client service is not running",
            Launch(machine, L"interface ip set dns \"Local Area Connection\" dhcp"));
  // Nothing changed: the address, DHCP flag, DNS list and registry flag keep BuildMachine's
  // values.
  EXPECT_EQ("10.0.0.50", Address(machine));
  EXPECT_EQ(0u, machine.sim_network().FindAdapter("{AB-1}")->dhcpEnabled);
  EXPECT_EQ(std::vector<std::string>{"198.51.100.53"}, machine.sim_network().DnsServers(11));
  EXPECT_EQ(0u, RegDataDword(machine.sim_registry().Get(HkeyLocalMachine(), kKey, L"EnableDHCP")->data));
}

TEST(SimNetshTest, AddressAndDnsFromDhcpTakeTheServersLease) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, kServiceRunning);
  EXPECT_EQ(L"DHCP on; leased 192.168.1.10/255.255.255.0 from 192.168.1.1",
            Launch(machine, L"interface ip set address \"Local Area Connection\" dhcp"));
  const AdapterInfo adapter = *machine.sim_network().FindAdapter("{AB-1}");
  // The adapter now reports DHCP on with the leased address, gateway and server, and the registry
  // flag follows.
  EXPECT_EQ(1u, adapter.dhcpEnabled);
  EXPECT_EQ("192.168.1.10", adapter.ipAddressList.front().ipAddress);
  EXPECT_EQ("192.168.1.1", adapter.gatewayList.front().ipAddress);
  EXPECT_EQ("192.168.1.1", adapter.dhcpServer.ipAddress);
  EXPECT_EQ(1u, RegDataDword(machine.sim_registry().Get(HkeyLocalMachine(), kKey, L"EnableDHCP")->data));
  // The connection's own DNS server stays until DNS is handed to DHCP as well.
  EXPECT_EQ(std::vector<std::string>{"198.51.100.53"}, machine.sim_network().DnsServers(11));
  EXPECT_EQ(L"DNS servers from DHCP: 192.168.1.1", Launch(machine, L"interface ip set dns \"Local Area Connection\" dhcp"));
  EXPECT_EQ(std::vector<std::string>{"192.168.1.1"}, machine.sim_network().DnsServers(11));
  // Handing DNS to DHCP empties the interface's NameServer value.
  EXPECT_EQ(L"", RegDataString(machine.sim_registry().Get(HkeyLocalMachine(), kKey, L"NameServer")->data));
  // A second switch finds DHCP on already.
  EXPECT_EQ(L"changed nothing: DHCP is already enabled on this interface",
            Launch(machine, L"interface ip set address \"Local Area Connection\" dhcp"));
}

TEST(SimNetshTest, ResetsLeaveARestartPendingOnceEach) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, kServiceRunning);
  EXPECT_TRUE(machine.sim_netsh().restartPending().empty());
  // The redirect form and the ipset.log form count as one IP stack reset, so the third run adds
  // nothing and the list keeps first-reset order.
  EXPECT_EQ(L"IP stack reset: complete when Windows restarts", Launch(machine, L"interface ip reset > ipset.log"));
  Launch(machine, L"winsock reset");
  Launch(machine, L"interface ip reset ipset.log");
  EXPECT_EQ((std::vector<std::wstring>{L"IP stack", L"Winsock catalogue"}), machine.sim_netsh().restartPending());
  // A reset waits for a restart, so the address is unchanged.
  EXPECT_EQ("10.0.0.50", Address(machine));
}

TEST(SimNetshTest, UnknownConnectionsAndOtherCommandLinesChangeNothing) {
  const std::wstring refused = L"refused: netsh does not accept this command line; nothing changed";
  // The backslash case is refused because its closing quote follows a backslash; in the Local"Area
  // case the name closes after Local, so the tail matches neither form.
  const struct {
    const wchar_t* parameters;
    std::wstring outcome;
  } cases[] = {
      {L"interface ip set dns \"Wireless Network Connection\" static 114.114.114.114",
       L"changed nothing: no connection is named \"Wireless Network Connection\""},
      {L"interface ip set address \"\" dhcp", L"changed nothing: no connection is named \"\""},
      {L"interface ip set dns \"Local Area Connection\" static 114.114.114", refused},
      {L"interface ip set dns \"Local Area Connection\" static 114.114.114.256", refused},
      {L"interface ip set dns \"Local Area Connection\" static", refused},
      {L"interface ip set dns \"Local Area Connection\" static  114.114.114.114", refused},
      {L"interface ip set dns \"Local Area Connection\" dhcp extra", refused},
      {L"interface ip set dns Local Area Connection static 114.114.114.114", refused},
      {L"interface ip set dns \"Local Area Connection static 114.114.114.114", refused},
      {L"interface ip set dns \"Local\"Area Connection\" static 114.114.114.114", refused},
      {L"interface ip set dns \"Local Area Connection\\\" static 114.114.114.114", refused},
      {L"interface ip set address \"Local Area Connection\" static 114.114.114.114", refused},
      {L"INTERFACE IP SET DNS \"Local Area Connection\" static 114.114.114.114", refused},
      {L"interface ip reset", refused},
      {L"winsock reset catalog", refused},
      {L"", refused},
  };
  // A fresh machine per case keeps one case's changes from reaching the next; every case must
  // leave DNS, the address and the pending restarts as built.
  for (const auto& c : cases) {
    ScopedMachineForTesting scoped;
    SimMachine& machine = scoped.machine();
    BuildMachine(machine, kServiceRunning);
    EXPECT_EQ(c.outcome, Launch(machine, c.parameters)) << c.parameters;
    EXPECT_EQ(std::vector<std::string>{"198.51.100.53"}, machine.sim_network().DnsServers(11)) << c.parameters;
    EXPECT_EQ("10.0.0.50", Address(machine)) << c.parameters;
    EXPECT_TRUE(machine.sim_netsh().restartPending().empty()) << c.parameters;
  }
}

TEST(SimNetshTest, OnlyNetshThatStartsIsCarriedOut) {
  ScopedMachineForTesting scoped;
  SimMachine& machine = scoped.machine();
  BuildMachine(machine, kServiceRunning);
  const std::wstring parameters = L"interface ip set dns \"Local Area Connection\" static 114.114.114.114";
  machine.sim_shell().AddFile(L"C:\\Windows\\System32\\regsvr32.exe");
  // Regsvr32 is on the disk but is not netsh, so the runner gives it no outcome.
  machine.shell().ShellExecute(L"open", L"C:\\Windows\\System32\\regsvr32.exe", parameters, std::nullopt, 0);
  machine.shell().ShellExecute(L"open", L"C:\\Missing\\netsh.exe", parameters, std::nullopt, 0);
  for (const SimShell::Launch& launch : machine.sim_shell().launches()) EXPECT_FALSE(launch.outcome);
  // With launches failing, even the netsh on the disk is not carried out and DNS stays as built.
  machine.sim_shell().FailLaunches();
  machine.shell().ShellExecute(L"open", kNetsh, parameters, std::nullopt, 0);
  EXPECT_FALSE(machine.sim_shell().launches().back().outcome);
  EXPECT_EQ(std::vector<std::string>{"198.51.100.53"}, machine.sim_network().DnsServers(11));
}

}  // namespace
}  // namespace sim
}  // namespace os
