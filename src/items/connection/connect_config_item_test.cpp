/*
 * Runs the connect item against a simulated machine with one DHCP or static adapter. The check
 * table sets address, mask, gateway and whether the gateway answers ARP, then compares the fault
 * bits, the step lines and each ARP request's addresses and length. Further tests cover a gateway
 * that answers only the second ARP and the two conditions that skip the check. Others cover the
 * repair's choice of interface, its wait and its size query, and the repairs that renew nothing.
 */
#include "items/connection/connect_config_item.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/item_table.h"
#include "items/web/network_reachable.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using Texts = std::vector<std::wstring>;

// Index of the one adapter, shared by its adapter info and the best-interface route.
constexpr std::uint32_t kIndex = 12;

// Network byte order as inet_addr gives it on a little-endian machine.
std::uint32_t Ip(const char* text) { return os::CurrentMachine().network().InetAddr(text); }

struct Addressing {
  std::uint32_t dhcp;
  const char* ip;
  const char* mask;
  const char* gateway;  // "0.0.0.0" for none
};

void AddAdapter(SimMachine& machine, const Addressing& a) {
  // The 0x4 class entry lets the adapter selection accept the adapter as physical.
  testing::AddClassEntry(machine, L"0000", L"{CCCC-12}", 0x4);
  os::AdapterInfo adapter = testing::MakeAdapter(kIndex, os::kMibIfTypeEthernet, "{CCCC-12}", "Realtek PCIe GbE");
  adapter.dhcpEnabled = a.dhcp;
  adapter.ipAddressList = {{a.ip, a.mask}};
  adapter.gatewayList = {{a.gateway, "255.255.255.255"}};
  machine.sim_network().AddAdapter(adapter);
  machine.sim_network().SetBestInterface(kIndex);
}

// The item's own step lines (the adapter selection logs none on a clean selection).
Texts StepLines(const QV::testing::ScopedLogCapture& capture) {
  Texts lines;
  for (const auto& statement : capture.statements())
    if (statement.level == kLogLevelStep) lines.push_back(statement.message);
  return lines;
}

std::uint32_t RunCheck(Texts* log) {
  QV::testing::ScopedLogCapture capture;
  RefPtr<INetFixItem> item = CreateNetFixItem(kItemConnect);
  // 0xdead shows that Check writes the fault even on the skipped paths.
  std::uint32_t fault = 0xdead;
  item->Check(&fault);
  *log = StepLines(capture);
  return fault;
}

// fault is written as bit values: 1 for kNoDhcpAddress, 2 for kBadSubnet and 4 for kGatewaySilent,
// matching each case's log lines.
struct CheckCase {
  const char* name;
  Addressing addressing;
  bool gatewayAnswers;
  std::uint32_t fault;
  Texts log;
};

TEST(ConnectConfigTest, CheckTestsAddressSubnetAndGatewayIndependently) {
  const std::wstring dhcp = L"Check Dhcp Get ip error\r\n";
  const std::wstring subnet = L"Check IpConfig error\r\n";
  const std::wstring gateway = L"Check DefaultGateway error\r\n";
  const std::vector<CheckCase> cases = {
      {"healthy DHCP adapter", {1, "192.168.1.10", "255.255.255.0", "192.168.1.1"}, true, 0, {}},
      {"link-local DHCP address, gateway elsewhere",
       {1, "169.254.7.9", "255.255.0.0", "192.168.1.1"}, true, 1 | 2, {dhcp, subnet}},
      {"link-local DHCP address, gateway in 169.254/16",
       {1, "169.254.7.9", "255.255.0.0", "169.254.0.1"}, true, 1, {dhcp}},
      {"DHCP adapter without address, silent gateway",
       {1, "0.0.0.0", "0.0.0.0", "192.168.1.1"}, false, 1 | 2 | 4, {dhcp, subnet, gateway}},
      {"static adapter without address: no DHCP bit", {0, "0.0.0.0", "0.0.0.0", "192.168.1.1"}, true, 2, {subnet}},
      {"static adapter without address, silent gateway",
       {0, "0.0.0.0", "0.0.0.0", "192.168.1.1"}, false, 2 | 4, {subnet, gateway}},
      {"static link-local address is not a DHCP fault",
       {0, "169.254.7.9", "255.255.0.0", "169.254.0.1"}, true, 0, {}},
      {"gateway outside the subnet", {0, "10.0.0.5", "255.255.255.0", "10.0.1.1"}, true, 2, {subnet}},
      {"no gateway at all", {1, "10.0.0.5", "255.255.255.0", "0.0.0.0"}, false, 2 | 4, {subnet, gateway}},
      {"silent gateway alone", {1, "192.168.1.10", "255.255.255.0", "192.168.1.1"}, false, 4, {gateway}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    AddAdapter(machine.machine(), c.addressing);
    // Registering the gateway as an ARP neighbour makes the first request succeed; otherwise both
    // requests fail.
    if (c.gatewayAnswers) machine->sim_network().AddArpNeighbour(Ip(c.addressing.gateway));
    Texts log;
    EXPECT_EQ(c.fault, RunCheck(&log));
    EXPECT_EQ(c.log, log);
    const auto arps = machine->sim_network().arpRequests();
    // One request when the first is answered, two when the gateway is silent; every request goes
    // from the adapter address to the gateway with an 8-byte length.
    ASSERT_EQ(c.gatewayAnswers ? 1u : 2u, arps.size());
    for (const auto& arp : arps) {
      EXPECT_EQ(Ip(c.addressing.gateway), arp.destination);
      EXPECT_EQ(Ip(c.addressing.ip), arp.source);
      EXPECT_EQ(8u, arp.physicalLength);
    }
  }
}

TEST(ConnectConfigTest, GatewayAnsweringTheSecondArpIsNoFault) {
  ScopedMachineForTesting machine;
  AddAdapter(machine.machine(), {1, "192.168.1.10", "255.255.255.0", "192.168.1.1"});
  // The first ARP fails and the second succeeds: no fault, yet both requests were sent.
  machine->sim_network().QueueArpResults({os::kErrorBadNetName, os::kErrorSuccess});
  Texts log;
  EXPECT_EQ(0u, RunCheck(&log));
  EXPECT_EQ(2u, machine->sim_network().arpRequests().size());
}

TEST(ConnectConfigTest, CheckIsSkippedWhenReachableOrWithoutAdapter) {
  {
    SCOPED_TRACE("web reachable");
    ScopedMachineForTesting machine;
    AddAdapter(machine.machine(), {1, "0.0.0.0", "0.0.0.0", "192.168.1.1"});
    // The flag is set as the hardware item leaves it after a reachable web, so the check must not
    // even enumerate adapters or send ARP.
    SetNetworkReachable(true);
    Texts log;
    EXPECT_EQ(0u, RunCheck(&log));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(machine->sim_network().adaptersInfoBufferSizes().empty());
    EXPECT_TRUE(machine->sim_network().arpRequests().empty());
  }
  {
    SCOPED_TRACE("no adapter: the selection's fault bits are not copied");
    ScopedMachineForTesting machine;
    // A card without an adapter makes the selection fail with its own fault, which this item does
    // not pass on.
    testing::AddNetworkCard(machine.machine(), L"1", L"{CCCC-12}");
    Texts log;
    EXPECT_EQ(0u, RunCheck(&log));
    EXPECT_TRUE(machine->sim_network().arpRequests().empty());
  }
}

std::uint32_t RunRepair(std::uint32_t checkFault, Texts* log) {
  QV::testing::ScopedLogCapture capture;
  RefPtr<INetFixItem> item = CreateNetFixItem(kItemConnect);
  // 0xdead shows that Repair writes the result on every path.
  std::uint32_t result = 0xdead;
  item->Repair(checkFault, &result);
  *log = StepLines(capture);
  return result;
}

TEST(ConnectConfigTest, RepairRenewsTheFirstInterfaceAndWaits) {
  ScopedMachineForTesting machine;
  // Two interfaces with the selected adapter second; the repair still acts on the first, {FIRST}.
  machine->sim_network().AddInterface({7, L"\\DEVICE\\TCPIP_{FIRST}"});
  machine->sim_network().AddInterface({kIndex, L"\\DEVICE\\TCPIP_{CCCC-12}"});
  const std::uint32_t before = machine->clock().GetTickCount();
  Texts log;
  EXPECT_EQ(0u, RunRepair(QVNetFixConnectConfig::kGatewaySilent, &log));
  EXPECT_EQ(Texts{L"Release And Renew\r\n"}, log);
  EXPECT_EQ((Texts{L"release \\DEVICE\\TCPIP_{FIRST}", L"renew \\DEVICE\\TCPIP_{FIRST}"}),
            machine->sim_network().leaseCalls());
  // The clock must advance by at least the 3000 ms settle pause.
  EXPECT_GE(machine->clock().GetTickCount() - before, 3000u);
  // First size query with 0, then exactly the size the first call reported for the two-entry
  // table.
  EXPECT_EQ((std::vector<std::uint32_t>{0u, 4u + 2u * 260u}), machine->sim_network().interfaceInfoBufferSizes());
}

struct RepairCase {
  const char* name;
  std::uint32_t checkFault;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t result;
  Texts log;
};

TEST(ConnectConfigTest, RepairWithoutAnInterfaceLeavesItsMark) {
  // checkFault 0 returns 0 before any table read, even with an interface present. An empty table
  // returns kNothingRenewed without a log line, because its size query still reports insufficient
  // buffer.
  const std::vector<RepairCase> cases = {
      {"nothing to repair", 0, [](SimMachine& m) { m.sim_network().AddInterface({7, L"\\DEVICE\\TCPIP_{X}"}); }, 0,
       {}},
      {"empty interface table", 1, [](SimMachine&) {}, QVNetFixConnectConfig::kNothingRenewed, {}},
      {"interface table unreadable", 2,
       [](SimMachine& m) {
         m.sim_network().AddInterface({7, L"\\DEVICE\\TCPIP_{X}"});
         // The table read fails, so the size query logs its failure line and the result stays
         // kNothingRenewed.
         m.sim_network().FailInterfaceInfo(os::kErrorNotSupported);
       },
       QVNetFixConnectConfig::kNothingRenewed, {L"Step2:GetInterfaceInfo 失败\r\n"}},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    c.setUp(machine.machine());
    Texts log;
    EXPECT_EQ(c.result, RunRepair(c.checkFault, &log));
    EXPECT_EQ(c.log, log);
    // No case reaches release or renew.
    EXPECT_TRUE(machine->sim_network().leaseCalls().empty());
  }
}

}  // namespace
}  // namespace QV
