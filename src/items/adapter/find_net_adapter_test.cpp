/*
 * Tests FindNetAdapter and PickRouteProbeAddress on a simulated machine. A table of scenarios sets
 * up adapters, class entries, installed cards, route results, interface rows and host lookups.
 * Each scenario then checks the selected index, the fault word, the log and that no registry key
 * was left open. Further tests check buffer sizing, the probe address for each tick, the copied
 * fields, ANSI conversion, and how zero and empty addresses come out.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using testing::AddClassEntry;
using testing::AddNetworkCard;
using testing::MakeAdapter;
using Texts = std::vector<std::wstring>;

// The expected IfIndex when nothing is selected; it holds only because the record is reset before
// any selection.
constexpr std::uint32_t kNotFoundIndex = 0;

// Four adapters: a physical Ethernet card (11), a physical wireless card (12), a virtual
// Ethernet adapter (13) and a dial-up entry that counts as physical by its description (14).
const os::AdapterInfo kWired =
    MakeAdapter(11, os::kMibIfTypeEthernet, "{AAAA-11}", "Intel(R) Ethernet", "192.168.1.11");
const os::AdapterInfo kWireless = MakeAdapter(12, os::kIfTypeIeee80211, "{BBBB-12}", "Intel Wireless", "10.0.0.12");
const os::AdapterInfo kVirtual = MakeAdapter(13, os::kMibIfTypeEthernet, "{CCCC-13}", "TAP-Win32 Adapter", "10.8.0.13");
const os::AdapterInfo kDialUp = MakeAdapter(14, os::kMibIfTypePpp, "{DDDD-14}", "WAN Miniport", "10.9.0.14");

// Registers class entries for the wired, wireless and virtual adapters, the wireless one with its
// name in lower case, then adds the given adapters in list order.
void AddAdapters(SimMachine& machine, const std::vector<os::AdapterInfo>& adapters) {
  AddClassEntry(machine, L"0000", L"{AAAA-11}", 0x84);
  AddClassEntry(machine, L"0001", L"{bbbb-12}", 0x4);
  AddClassEntry(machine, L"0002", L"{CCCC-13}", 0x1);
  for (const os::AdapterInfo& adapter : adapters) machine.sim_network().AddAdapter(adapter);
}

// An interface row with a given index and operational status; the type is always Ethernet, so only
// the status matters to the no-route selection.
os::IfRow Row(std::uint32_t index, std::uint32_t operStatus) {
  os::IfRow row;
  row.index = index;
  row.type = os::kMibIfTypeEthernet;
  row.operStatus = operStatus;
  return row;
}

// One table row: selected is the expected IfIndex, faultWord the expected fault word and log the
// expected output lines.
struct Scenario {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t selected;  // adapter index; kNotFoundIndex: none
  std::uint32_t faultWord;
  Texts log;
};

TEST(FindNetAdapterTest, SelectsAsRouteInterfaceStateAndHostAddressAllow) {
  const std::uint32_t unreachable = os::kErrorNetworkUnreachable;
  const Scenario scenarios[] = {
      {"best route on a physical adapter",
       [](SimMachine& m) {
         // The best route is on 11, a physical Ethernet adapter, so it is taken although it is
         // last in the list.
         AddAdapters(m, {kVirtual, kWireless, kWired});
         m.sim_network().SetBestInterface(11);
       },
       11, 0, {}},
      {"best route on a virtual adapter: first physical wired or wireless in list order",
       [](SimMachine& m) {
         // The best route's adapter 13 is virtual, so the fallback passes over the dial-up entry,
         // which is neither Ethernet nor wireless, and takes 12 before 11.
         AddAdapters(m, {kVirtual, kDialUp, kWireless, kWired});
         m.sim_network().SetBestInterface(13);
       },
       12, 0, {}},
      {"best route on a physical adapter of another type is taken as it is",
       [](SimMachine& m) {
         AddAdapters(m, {kWired, kDialUp});
         // 14 is taken because the best route is on it and it counts as physical; the
         // Ethernet-or-wireless test applies only to the fallback.
         m.sim_network().SetBestInterface(14);
       },
       14, 0, {}},
      {"best route on a virtual adapter and no physical one",
       [](SimMachine& m) {
         AddAdapters(m, {kVirtual, kDialUp});
         // An installed card makes the fault 4 rather than 1 when no adapter qualifies.
         AddNetworkCard(m, L"1", L"{AAAA-11}");
         m.sim_network().SetBestInterface(13);
       },
       kNotFoundIndex, 4, {L"未找到数据\r\n"}},
      {"best route index matches no adapter",
       [](SimMachine& m) {
         AddAdapters(m, {kWired});
         // No listed adapter has index 99, so the lookup logs and fails with fault word 0.
         m.sim_network().SetBestInterface(99);
       },
       kNotFoundIndex, 0, {L"未找到适配器索引\r\n"}},
      {"network unreachable: first physical in list order",
       [](SimMachine& m) {
         AddAdapters(m, {kVirtual, kWired, kWireless});
         // Unreachable skips the interface-state test; 13 is virtual, so 11 comes first.
         m.sim_network().FailBestInterface(os::kErrorNetworkUnreachable);
       },
       11, 0, {}},
      {"cannot complete: first physical in list order",
       [](SimMachine& m) {
         AddAdapters(m, {kDialUp, kWireless, kWired});
         // The dial-up entry is neither Ethernet nor wireless, so 12 comes before 11 in list
         // order.
         m.sim_network().FailBestInterface(os::kErrorCanNotComplete);
       },
       12, 0, {}},
      {"network unreachable, only virtual adapters, cards installed",
       [unreachable](SimMachine& m) {
         AddAdapters(m, {kVirtual});
         // The installed card decides the fault bit, whether or not it belongs to any listed
         // adapter.
         AddNetworkCard(m, L"7", L"tap0901");
         m.sim_network().FailBestInterface(unreachable);
       },
       kNotFoundIndex, 4, {L"未找到数据\r\n"}},
      {"network unreachable, only virtual adapters, no card installed",
       [unreachable](SimMachine& m) {
         AddAdapters(m, {kVirtual});
         // With no card installed, the fault is 1.
         m.sim_network().FailBestInterface(unreachable);
       },
       kNotFoundIndex, 1, {L"未找到数据\r\n"}},
      {"no route: the first physical adapter whose interface is connected",
       [](SimMachine& m) {
         AddAdapters(m, {kVirtual, kWireless, kWired});
         m.sim_network().FailBestInterface(os::kErrorNotFound);
         // 13 is operational but virtual and 12 is disconnected, so 11 is the first physical
         // adapter whose interface is connected.
         m.sim_network().AddIfRow(Row(13, os::kIfOperStatusOperational));
         m.sim_network().AddIfRow(Row(12, os::kIfOperStatusDisconnected));
         m.sim_network().AddIfRow(Row(11, os::kIfOperStatusConnected));
       },
       11, 0, {}},
      {"no route, no connected interface: the adapter with the host's address",
       [](SimMachine& m) {
         AddAdapters(m, {kWired, kWireless});
         m.sim_network().FailBestInterface(os::kErrorNotFound);
         m.sim_network().AddIfRow(Row(11, os::kIfOperStatusDisconnected));
         // 11 is disconnected and 12's row cannot be read, so the host-address pass decides; 12's
         // address is the first one the host name resolves to.
         m.sim_network().FailIfEntry(12, os::kErrorNotSupported);
         m.sim_network().SetHostName("desk");
         m.sim_network().SetHostAddresses("DESK", {m.network().InetAddr("10.0.0.12"), 0x01010101});
       },
       12, 0, {}},
      {"no route: a link-local address never matches the host's address",
       [](SimMachine& m) {
         // The host resolves to the adapter's own link-local address, yet the 169.254 test rejects
         // it.
         AddAdapters(m, {MakeAdapter(11, os::kMibIfTypeEthernet, "{AAAA-11}", "Intel", "169.254.7.7")});
         AddNetworkCard(m, L"1", L"e1000");
         m.sim_network().FailBestInterface(os::kErrorNotFound);
         m.sim_network().SetHostName("desk");
         m.sim_network().SetHostAddresses("desk", {m.network().InetAddr("169.254.7.7")});
       },
       kNotFoundIndex, 4, {L"未找到数据\r\n"}},
      {"no route, host name unknown",
       [](SimMachine& m) {
         AddAdapters(m, {kWired});
         m.sim_network().FailBestInterface(os::kErrorNotFound);
         // Without a host name the second pass selects nothing, and with no card installed the
         // fault is 1.
         m.sim_network().FailHostName();
       },
       kNotFoundIndex, 1, {L"未找到数据\r\n"}},
      {"no adapter data: no card installed",
       [](SimMachine&) {},
       kNotFoundIndex, 1, {}},
      {"no adapter data: cards installed",
       [](SimMachine& m) { AddNetworkCard(m, L"2", L"e1000"); },
       kNotFoundIndex, 4, {}},
      {"the sized second query fails",
       [](SimMachine& m) {
         AddAdapters(m, {kWired, kWireless});
         m.sim_network().SetBestInterface(11);
         // The first query overflows and the sized retry reports no data: false and no fault bit,
         // because only a no-data result from the first call sets one.
         m.sim_network().QueueAdaptersInfoResults({os::kErrorBufferOverflow, os::kErrorNoData});
       },
       kNotFoundIndex, 0, {}},
      {"the first query fails otherwise",
       [](SimMachine& m) {
         AddAdapters(m, {kWired});
         m.sim_network().SetBestInterface(11);
         // A first-call error other than overflow or no data gives false, no fault and no log.
         m.sim_network().QueueAdaptersInfoResults({os::kErrorInvalidParameter});
       },
       kNotFoundIndex, 0, {}},
  };
  for (const Scenario& scenario : scenarios) {
    ScopedMachineForTesting machine;
    QV::testing::ScopedLogCapture log;
    scenario.setUp(machine.machine());
    NetAdapterRecord record;
    // Non-zero starting values show that FindNetAdapter resets both the record and the fault word
    // before it starts.
    record.IfIndex = 77;
    std::uint32_t faultWord = 0xFF00;
    EXPECT_EQ(scenario.selected != kNotFoundIndex, QVNetFixItemUtil::FindNetAdapter(&record, &faultWord))
        << scenario.name;
    EXPECT_EQ(scenario.selected, record.IfIndex) << scenario.name;
    EXPECT_EQ(scenario.faultWord, faultWord) << scenario.name;
    EXPECT_EQ(scenario.log, log.messages()) << scenario.name;
    // Registry keys opened while judging adapters or listing cards must all be closed again.
    EXPECT_EQ(0u, machine->sim_registry().OpenKeyCount()) << scenario.name;
  }
}

TEST(FindNetAdapterTest, SizesTheAdapterQueryAndProbesTheRouteOfTheTick) {
  ScopedMachineForTesting machine;
  AddAdapters(machine.machine(), {kVirtual, kWired});
  machine->sim_network().SetBestInterface(11);
  machine->kernel().SetTickCount(4006);  // & 3 == 2
  NetAdapterRecord record;
  std::uint32_t faultWord = 0;
  ASSERT_TRUE(QVNetFixItemUtil::FindNetAdapter(&record, &faultWord));
  // 648 for the first call, then the needed size the simulation reports for two adapters.
  EXPECT_EQ((std::vector<std::uint32_t>{648, 1296}), machine->sim_network().adaptersInfoBufferSizes());
  // The single route lookup goes to the address at index 2.
  EXPECT_EQ(std::vector<std::uint32_t>{machine->network().InetAddr("140.207.198.6")},
            machine->sim_network().bestInterfaceQueries());
}

TEST(FindNetAdapterTest, PickRouteProbeAddressFollowsTheTickCount) {
  ScopedMachineForTesting machine;
  std::vector<std::string> picked;
  // Ticks 100 to 103 walk through the four addresses, and 104 wraps back to the first.
  for (std::uint32_t tick : {100u, 101u, 102u, 103u, 104u}) {
    machine->kernel().SetTickCount(tick);
    picked.push_back(QVNetFixItemUtil::PickRouteProbeAddress());
  }
  EXPECT_EQ((std::vector<std::string>{"101.226.4.6", "218.30.118.6", "140.207.198.6", "123.125.81.6",
                                      "101.226.4.6"}),
            picked);
}

TEST(FindNetAdapterTest, CopiesTheSelectedEntry) {
  ScopedMachineForTesting machine;
  os::AdapterInfo adapter = MakeAdapter(21, os::kMibIfTypeEthernet, "{5A5A-21}", std::string(200, 'n'), "10.1.2.3");
  // The extra address, gateway and DHCP values show that only the first address, mask and gateway
  // are copied.
  adapter.ipAddressList.push_back({"10.9.9.9", "255.0.0.0"});
  adapter.gatewayList = {{"10.1.2.254", ""}, {"10.1.2.253", ""}};
  adapter.dhcpServer = {"10.1.2.250", ""};
  adapter.dhcpEnabled = 0;
  machine->sim_registry().AddKey(os::HkeyLocalMachine(), testing::kNetClassKeyPath);
  machine->sim_network().AddAdapter(adapter);
  machine->sim_network().SetBestInterface(21);
  NetAdapterRecord record;
  std::uint32_t faultWord = 0;
  ASSERT_TRUE(QVNetFixItemUtil::FindNetAdapter(&record, &faultWord));
  os::Network& network = machine->network();
  EXPECT_EQ(L"{5A5A-21}", record.AdapterName);
  EXPECT_EQ(network.InetAddr("10.1.2.3"), record.IpAddress);
  // The mask comes from the first entry that MakeAdapter built, not from the second entry's
  // 255.0.0.0.
  EXPECT_EQ(network.InetAddr("255.255.255.0"), record.SubnetMask);
  EXPECT_EQ(network.InetAddr("10.1.2.254"), record.Gateway);
  EXPECT_EQ(network.InetAddr("10.1.2.250"), record.DhcpServer);
  EXPECT_EQ(0u, record.DhcpEnabled);
  EXPECT_EQ(std::wstring(131, L'n'), record.Description);  // 132 with the terminator
  EXPECT_EQ(21u, record.IfIndex);
}

TEST(FindNetAdapterTest, TextsAreConvertedFromTheAnsiCodePage) {
  ScopedMachineForTesting machine;
  // The simulated ANSI code page is the one AnsiToWide converts from.
  machine->sim_text().SetAnsiCodePage(936);
  machine->sim_registry().AddKey(os::HkeyLocalMachine(), testing::kNetClassKeyPath);
  machine->sim_network().AddAdapter(
      MakeAdapter(8, os::kMibIfTypeEthernet, "{GB-8}", "\xD6\xD0\xCE\xC4\xCD\xF8\xBF\xA8"));  // 中文网卡
  machine->sim_network().SetBestInterface(8);
  NetAdapterRecord record;
  std::uint32_t faultWord = 0;
  ASSERT_TRUE(QVNetFixItemUtil::FindNetAdapter(&record, &faultWord));
  EXPECT_EQ(L"{GB-8}", record.AdapterName);
  EXPECT_EQ(L"中文网卡", record.Description);
}

TEST(FindNetAdapterTest, ZeroAddressAndMissingGatewayAsInetAddrGivesThem) {
  ScopedMachineForTesting machine;
  os::AdapterInfo adapter = MakeAdapter(5, os::kIfTypeIeee80211, "{W-5}", "Wireless", "0.0.0.0");
  adapter.ipAddressList = {{"0.0.0.0", "0.0.0.0"}};
  adapter.gatewayList = {{"", ""}};
  machine->sim_registry().AddKey(os::HkeyLocalMachine(), testing::kNetClassKeyPath);
  machine->sim_network().AddAdapter(adapter);
  machine->sim_network().SetBestInterface(5);
  NetAdapterRecord record;
  std::uint32_t faultWord = 0;
  ASSERT_TRUE(QVNetFixItemUtil::FindNetAdapter(&record, &faultWord));
  EXPECT_EQ(0u, record.IpAddress);
  EXPECT_EQ(0u, record.SubnetMask);
  EXPECT_EQ(os::kInaddrNone, record.Gateway);
}

}  // namespace
}  // namespace QV
