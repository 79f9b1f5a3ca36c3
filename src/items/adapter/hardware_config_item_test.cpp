/*
 * Drives the hardware item's Check on a simulated machine and pins down its three outcomes. A web
 * that answers ends the pass at once and sets the reachable flag. Otherwise the adapter
 * selection's own fault is reported. When an adapter is selected, its device is opened and asked
 * for media status and then hardware status, and those answers plus the interface row pick the
 * fault. Each test builds a fresh ScopedMachineForTesting, so registry, adapters, devices and the
 * reachable flag start empty, and Repair is shown to report nothing for any input.
 */
#include "items/adapter/hardware_config_item.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/web/check_win_http.h"
#include "items/item_table.h"
#include "items/web/network_reachable.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using os::sim::SimNetwork;
using os::sim::SimWeb;
using Texts = std::vector<std::wstring>;

// Interface index shared by the adapter info, the best-interface route and the interface rows
// below, so every lookup the item makes lands on the same adapter.
constexpr std::uint32_t kIndex = 11;
const wchar_t* const kDevice = L"\\\\.\\{AAAA-11}";

// One physical adapter, the route toward the probe addresses through it, and the web silent.
void AddSelectedAdapter(SimMachine& machine, std::uint32_t type = os::kMibIfTypeEthernet,
                        const std::string& description = "Realtek PCIe GbE") {
  // A class-key entry carrying the 0x4 bit that IsPhysicalAdapter looks for, so the selection
  // accepts this adapter as physical.
  testing::AddClassEntry(machine, L"0000", L"{AAAA-11}", 0x4);
  machine.sim_network().AddAdapter(testing::MakeAdapter(kIndex, type, "{AAAA-11}", description));
  machine.sim_network().SetBestInterface(kIndex);
}

std::uint32_t RunCheck(Texts* log = nullptr) {
  QV::testing::ScopedLogCapture capture;
  RefPtr<INetFixItem> item = CreateNetFixItem(kItemHardware);
  // fault starts as 0xdead so a Check that returned without writing it would show; only step-level
  // statements are kept, so the comparisons see the item's own progress lines and nothing else.
  std::uint32_t fault = 0xdead;
  item->Check(&fault);
  if (log != nullptr) {
    for (const auto& statement : capture.statements())
      if (statement.level == kLogLevelStep) log->push_back(statement.message);
  }
  return fault;
}

// The web answers with 200, so the check returns 0 and sets the flag, and neither the adapter
// table nor any device is touched: the adapter path is never entered.
TEST(HardwareConfigTest, ReachableWebEndsTheCheckBeforeAnyAdapterIsExamined) {
  ScopedMachineForTesting machine;
  machine->sim_web().SetAllHostsAnswer({SimWeb::HostAnswer::kResponds, 200});
  AddSelectedAdapter(machine.machine());
  Texts log;
  EXPECT_EQ(0u, RunCheck(&log));
  EXPECT_TRUE(IsNetworkReachable());
  EXPECT_EQ(Texts{L"网络连接，不再进行硬件检测\r\n"}, log);
  EXPECT_TRUE(machine->sim_network().adaptersInfoBufferSizes().empty());
  EXPECT_TRUE(machine->sim_network().deviceOpens().empty());
}

// The flag is preset to true and the machine has no card; a silent web must clear it, so items
// that skip on a reachable network do not read a stale value.
TEST(HardwareConfigTest, EveryCheckRewritesTheReachableFlag) {
  ScopedMachineForTesting machine;
  SetNetworkReachable(true);
  EXPECT_EQ(QVNetFixHardwareConfig::kNoNetCard, RunCheck());
  EXPECT_FALSE(IsNetworkReachable());
}

// This item passes the selection's fault bits through: no card gives kNoNetCard, a card with no
// matching adapter gives kNoUsableAdapter, and neither case opens a device.
TEST(HardwareConfigTest, AdapterFaultBitsOfTheSelectionAreReported) {
  ScopedMachineForTesting machine;
  EXPECT_EQ(QVNetFixHardwareConfig::kNoNetCard, RunCheck());
  testing::AddNetworkCard(machine.machine(), L"1", L"{AAAA-11}");
  EXPECT_EQ(QVNetFixHardwareConfig::kNoUsableAdapter, RunCheck());
  EXPECT_TRUE(machine->sim_network().deviceOpens().empty());
}

// One row of the link table: machine set-up, expected fault, the exact step lines and the exact
// sequence of driver queries.
struct LinkCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t fault;
  Texts log;
  std::vector<std::uint32_t> queries;
};

TEST(HardwareConfigTest, DriverAnswersTellTheLinkFailure) {
  const std::uint32_t media = os::kOidGenMediaConnectStatus;
  const std::uint32_t hardware = os::kOidGenHardwareStatus;
  // Builds a simulated device whose media and hardware queries return the given values; nullopt
  // makes that query fail.
  auto device = [](std::optional<std::uint32_t> mediaAnswer, std::optional<std::uint32_t> hardwareAnswer) {
    SimNetwork::Device d;
    d.oids[os::kOidGenMediaConnectStatus] = mediaAnswer;
    d.oids[os::kOidGenHardwareStatus] = hardwareAnswer;
    return d;
  };
  // A disconnected interface row for kIndex whose type and description decide wired versus
  // wireless.
  auto row = [](std::uint32_t type, const std::string& description) {
    os::IfRow r;
    r.index = kIndex;
    r.type = type;
    r.operStatus = os::kIfOperStatusDisconnected;
    r.description = description;
    return r;
  };
  // Log of every case that ends in one of the two link-down faults.
  const Texts unplugged{L"state: bad\r\n", L"link error\r\n"};
  // Cases follow the decision. A connected medium (0) stops after one query, while a disconnected
  // one (1) leads to the hardware query. Only a ready answer (0) then consults the interface row,
  // where the IEEE 802.11 type or the word wireless in any case means wireless and an unreadable
  // row counts as wired. A failed query or any other answer gives fault 0.
  const std::vector<LinkCase> cases = {
      {"medium connected", [&](SimMachine& m) { m.sim_network().SetDevice(kDevice, device(0, 0)); }, 0,
       {L"state: ok\r\n"}, {media}},
      {"unplugged cable, hardware ready",
       [&](SimMachine& m) {
         m.sim_network().SetDevice(kDevice, device(1, 0));
         m.sim_network().AddIfRow(row(os::kMibIfTypeEthernet, "Realtek PCIe GbE"));
       },
       QVNetFixHardwareConfig::kWiredLinkDown, unplugged, {media, hardware}},
      {"wireless by interface type",
       [&](SimMachine& m) {
         m.sim_network().SetDevice(kDevice, device(1, 0));
         m.sim_network().AddIfRow(row(os::kIfTypeIeee80211, "Some Adapter"));
       },
       QVNetFixHardwareConfig::kWirelessLinkDown, unplugged, {media, hardware}},
      {"wireless by description in any case",
       [&](SimMachine& m) {
         m.sim_network().SetDevice(kDevice, device(1, 0));
         m.sim_network().AddIfRow(row(os::kMibIfTypeEthernet, "Intel(R) WiReLeSs-N 7260"));
       },
       QVNetFixHardwareConfig::kWirelessLinkDown, unplugged, {media, hardware}},
      {"interface row unreadable counts as wired",
       [&](SimMachine& m) {
         m.sim_network().SetDevice(kDevice, device(1, 0));
         m.sim_network().FailIfEntry(kIndex, os::kErrorNotFound);
       },
       QVNetFixHardwareConfig::kWiredLinkDown, unplugged, {media, hardware}},
      {"hardware not ready", [&](SimMachine& m) { m.sim_network().SetDevice(kDevice, device(1, 3)); }, 0,
       {L"state: bad\r\n"}, {media, hardware}},
      {"hardware query fails",
       [&](SimMachine& m) { m.sim_network().SetDevice(kDevice, device(1, std::nullopt)); }, 0,
       {L"state: bad\r\n", L"get_hardware failed\r\n"}, {media, hardware}},
      {"media query fails", [&](SimMachine& m) { m.sim_network().SetDevice(kDevice, device(std::nullopt, 0)); }, 0,
       {L"get_connect failed\r\n"}, {media}},
      {"unknown media answer", [&](SimMachine& m) { m.sim_network().SetDevice(kDevice, device(7, 0)); }, 0, {},
       {media}},
      {"device does not open",
       [&](SimMachine& m) {
         // The open itself fails, so no query is sent, yet the attempt is still recorded once.
         SimNetwork::Device d = device(1, 0);
         d.openError = 2;
         m.sim_network().SetDevice(kDevice, d);
       },
       0, {}, {}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine per case, so devices, rows and query records do not carry over.
    ScopedMachineForTesting machine;
    AddSelectedAdapter(machine.machine());
    c.setUp(machine.machine());
    Texts log;
    EXPECT_EQ(c.fault, RunCheck(&log));
    // The whole log: selecting the one adapter logs no step line, so a case that expects no line
    // fails on any line logged.
    EXPECT_EQ(c.log, log);
    EXPECT_EQ(c.queries, machine->sim_network().deviceQueries());
    const auto opens = machine->sim_network().deviceOpens();
    // Every case, the failed open included, makes exactly one open attempt, for read access with
    // share mode 3, and leaves no device handle open.
    ASSERT_EQ(1u, opens.size());
    const auto& open = opens[0];
    EXPECT_EQ(kDevice, open.path);
    EXPECT_EQ(os::kGenericRead, open.access);
    EXPECT_EQ(3u, open.shareMode);
    EXPECT_EQ(0u, machine->sim_network().OpenDeviceCount());
    // Reaching the device means the web was silent, so the flag must end false.
    EXPECT_FALSE(IsNetworkReachable());
  }
}

// Repair writes 0 for each check fault tried and sends no web request.
TEST(HardwareConfigTest, RepairLeavesNothingWhateverTheCheckFound) {
  ScopedMachineForTesting machine;
  RefPtr<INetFixItem> item = CreateNetFixItem(kItemHardware);
  for (std::uint32_t checkFault : {0u, 1u, 2u, 4u, 8u}) {
    std::uint32_t result = 0xdead;
    item->Repair(checkFault, &result);
    EXPECT_EQ(0u, result);
  }
  EXPECT_TRUE(machine->sim_web().requests().empty());
}

}  // namespace
}  // namespace QV
