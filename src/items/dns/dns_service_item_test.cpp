/*
 * Tests the DNS item on a simulated machine. Scenario sets up one adapter with index 11, its
 * interface and connection name, netsh and a data file with two suspicious entries, and captures
 * the step texts the item logs. Check cases cover black servers, the reachability gate on the
 * resolution test and a missing flush function. Repair cases cover the choice between DHCP and the
 * public resolver, the registry fallback and failures. Further tests pin the server query's buffer
 * growth, the host picked by tick count, when the list is read, refused connection names, and how
 * the item table hands over results.
 */
#include "items/dns/dns_service_item.h"
#include "items/connection/netsh_name.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/web/check_win_http.h"
#include "items/item_table.h"
#include "items/web/network_reachable.h"
#include "os/sim/sim_machine.h"
#include "support/code_page.h"
#include "support/locations.h"
#include "support/log.h"
#include "testing/adapter_scenario.h"
#include "testing/data_file_builder.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using Texts = std::vector<std::wstring>;

constexpr std::uint32_t kIndex = 11;
constexpr const wchar_t* kAdapterName = L"{AAAA-11}";
constexpr const wchar_t* kInterfaceName = L"\\DEVICE\\TCPIP_{AAAA-11}";
constexpr const wchar_t* kNetsh = L"C:\\windows\\system32\\netsh.exe";
constexpr const wchar_t* kInterfaceKey =
    L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{AAAA-11}";
const std::string kList = "<list><ip>10.66.0.0-10.66.0.255</ip><ip>172.31.9.9</ip></list>";

// The selected adapter (index 11), its connection name, netsh and the list of suspicious servers,
// with the web reachable.
struct Scenario {
  Scenario() {
    SimMachine& m = machine.machine();
    testing::AddClassEntry(m, L"0000", kAdapterName, 0x4);
    m.sim_network().AddAdapter(testing::MakeAdapter(kIndex, os::kMibIfTypeEthernet, "{AAAA-11}", "Realtek"));
    m.sim_network().SetBestInterface(kIndex);
    m.sim_network().AddInterface({kIndex, kInterfaceName});
    // The name that appears quoted in every expected netsh command line.
    m.sim_network().SetFriendlyName(kInterfaceName, L"Local Area Connection");
    m.sim_shell().AddFile(kNetsh);
    // Written before any item is made, because the item reads the list in its constructor.
    m.sim_files().PutFile(GetDataFilePath(kBlackListFileName), testing::BuildDataFile(kList));
    // Each check case may set this again after its own setUp.
    SetNetworkReachable(true);
  }

  // Every call makes a new item, which reads the data file anew.
  RefPtr<INetFixItem> Item() { return CreateNetFixItem(kItemDns); }

  // The item's own step texts, without the pairs of names the connection name lookup logs.
  Texts Steps() {
    const Texts messages = log.messages();
    Texts steps;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (messages[i] == kAdapterName && i + 1 < messages.size() && messages[i + 1].find(L"\\DEVICE\\") == 0) {
        ++i;
        continue;
      }
      steps.push_back(messages[i]);
    }
    return steps;
  }

  Texts CommandLines() { return machine->sim_shell().commandLines(); }
  void SetEnableDhcp(std::uint32_t value) {
    machine->sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", value);
  }

  ScopedMachineForTesting machine;
  QV::testing::ScopedLogCapture log;
};

void ResolveAllPortals(SimMachine& m) {
  // Gives every probe host an address, so whichever host the tick count picks resolves.
  for (const wchar_t* host : kProbeHosts) m.sim_network().SetHostAddresses(WideToUtf8(host), {0x0100007Fu});
}

struct CheckCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  bool reachable;
  std::uint32_t fault;
  Texts steps;
  // How many resolver cache flushes the simulated network should count.
  std::size_t flushes;
};

TEST(DnsServiceTest, CheckFindsSuspiciousServersAndFailingResolution) {
  const std::wstring found = L"DNS检测，获取适配器成功\r\n";
  const std::wstring black = L"存在黑DNS\r\n";
  const std::wstring unreachable = L"网络不连通\r\n";
  const std::wstring failed = L"DNS解析错误\r\n";
  auto servers = [](std::vector<std::string> list) {
    return [list](SimMachine& m) { m.sim_network().SetDnsServers(kIndex, list); };
  };
  auto resolving = [](std::vector<std::string> list) {
    return [list](SimMachine& m) {
      m.sim_network().SetDnsServers(kIndex, list);
      ResolveAllPortals(m);
    };
  };
  const std::vector<CheckCase> cases = {
      {"reachable, clean servers: no resolution test", servers({"8.8.8.8", "1.1.1.1"}), true, 0, {found}, 0},
      {"reachable, only the second server is black", servers({"8.8.8.8", "10.66.0.53"}), true,
       QVNetFixDNSService::kBlackDnsServer, {found, black}, 0},
      {"reachable, two black servers are reported once", servers({"172.31.9.9", "10.66.0.1"}), true,
       QVNetFixDNSService::kBlackDnsServer, {found, black}, 0},
      {"range bounds are inclusive", servers({"10.66.0.255"}), true, QVNetFixDNSService::kBlackDnsServer,
       {found, black}, 0},
      {"unreachable, names resolve", resolving({"8.8.8.8"}), false, 0, {found, unreachable}, 1},
      {"unreachable, names do not resolve", servers({"8.8.8.8"}), false, QVNetFixDNSService::kResolutionFailed,
       {found, unreachable, failed}, 1},
      {"unreachable, black server and no resolution", servers({"10.66.0.7"}), false,
       QVNetFixDNSService::kBlackDnsServer | QVNetFixDNSService::kResolutionFailed,
       {found, black, unreachable, failed}, 1},
      {"server list unreadable, resolution still tested",
       [](SimMachine& m) { m.sim_network().FailPerAdapterInfo(kIndex, os::kErrorNotSupported); }, false,
       QVNetFixDNSService::kResolutionFailed, {found, L"获取DNS列表失败\r\n", unreachable, failed}, 1},
      {"no adapter: nothing of its own",
       [](SimMachine& m) { m.sim_network().QueueAdaptersInfoResults({os::kErrorNoData}); }, false, 0, {}, 0},
      {"without dnsapi the flush is skipped silently",
       [](SimMachine& m) {
         m.sim_system().RemoveLibrary(L"dnsapi.dll");
         m.sim_network().SetDnsServers(kIndex, {"8.8.8.8"});
       },
       false, QVNetFixDNSService::kResolutionFailed, {found, unreachable, failed}, 0},
      {"without the flush entry point the flush is skipped silently",
       [](SimMachine& m) {
         // dnsapi stays but lacks the flush function; the hosts resolve, so there is no fault and
         // no flush.
         m.sim_system().RemoveEntryPoint(L"dnsapi.dll", "DnsFlushResolverCache");
         m.sim_network().SetDnsServers(kIndex, {"8.8.8.8"});
         for (const wchar_t* host : kProbeHosts) m.sim_network().SetHostAddresses(WideToUtf8(host), {1u});
       },
       false, 0, {found, unreachable}, 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Scenario per case, so registry, files and log do not carry over.
    Scenario s;
    c.setUp(s.machine.machine());
    // Set after setUp, overriding the reachable web the Scenario starts with.
    SetNetworkReachable(c.reachable);
    // A nonzero seed shows that Check clears the fault itself.
    std::uint32_t fault = 0xdead;
    s.Item()->Check(&fault);
    EXPECT_EQ(c.fault, fault);
    EXPECT_EQ(c.steps, s.Steps());
    EXPECT_EQ(c.flushes, s.machine->sim_network().dnsCacheFlushes());
    EXPECT_EQ(c.reachable, IsNetworkReachable());  // only read
  }
}

TEST(DnsServiceTest, AnAdapterWithoutServersTestsItsSingleEmptyText) {
  Scenario s;
  // inet_addr rejects the empty text: 255.255.255.255, which only a list holding it matches.
  RefPtr<INetFixItem> item = s.Item();
  std::uint32_t fault = 0xdead;
  item->Check(&fault);
  EXPECT_EQ(0u, fault);
  // No overflow on the first query, so both calls use the default 52 bytes.
  EXPECT_EQ((std::vector<std::uint32_t>{52, 52}), s.machine->sim_network().perAdapterInfoBufferSizes());

  s.machine->sim_files().PutFile(GetDataFilePath(kBlackListFileName),
                                testing::BuildDataFile("<r><ip>255.255.255.0-255.255.255.255</ip></r>"));
  fault = 0xdead;
  s.Item()->Check(&fault);  // the list is read when an item object is made
  EXPECT_EQ(QVNetFixDNSService::kBlackDnsServer, fault);
}

TEST(DnsServiceTest, ServerListBufferGrowsToTheReportedSize) {
  Scenario s;
  s.machine->sim_network().SetDnsServers(kIndex, {"8.8.8.8", "8.8.4.4", "172.31.9.9"});
  std::vector<std::string> servers;
  ASSERT_TRUE(QVNetFixDNSService::GetAdapterDnsServers(kIndex, &servers));
  EXPECT_EQ((std::vector<std::string>{"8.8.8.8", "8.8.4.4", "172.31.9.9"}), servers);
  // Three servers: the first record fits the 52 bytes and each further one adds 40, so the retry
  // asks 52 + 2 * 40 = 132.
  EXPECT_EQ((std::vector<std::uint32_t>{52, 52 + 2 * 40}), s.machine->sim_network().perAdapterInfoBufferSizes());
  // An unknown index fails on both calls.
  EXPECT_FALSE(QVNetFixDNSService::GetAdapterDnsServers(99, &servers));
}

// Tick 7 picks kProbeHosts[2], the only host given an address. Tick 8 picks kProbeHosts[3], which
// does not resolve. Each call flushes, hence 2.
TEST(DnsServiceTest, ResolutionAsksForThePortalOfTheTickCount) {
  Scenario s;
  s.machine->sim_network().SetHostAddresses(WideToUtf8(kProbeHosts[2]), {0x0100007Fu});
  s.machine->kernel().SetTickCount(7);  // 7 % 5 = 2
  EXPECT_TRUE(QVNetFixDNSService::TestDnsResolve());
  s.machine->kernel().SetTickCount(8);
  EXPECT_FALSE(QVNetFixDNSService::TestDnsResolve());
  EXPECT_EQ(2u, s.machine->sim_network().dnsCacheFlushes());
}

TEST(DnsServiceTest, TheListIsReadOnceWhenTheItemIsMade) {
  Scenario s;
  RefPtr<INetFixItem> item = s.Item();
  s.machine->sim_files().PutFile(GetDataFilePath(kBlackListFileName), "gone");
  s.machine->sim_network().SetDnsServers(kIndex, {"172.31.9.9"});
  std::uint32_t fault = 0;
  item->Check(&fault);
  EXPECT_EQ(QVNetFixDNSService::kBlackDnsServer, fault);
  fault = 0;
  s.Item()->Check(&fault);
  EXPECT_EQ(0u, fault);
}

struct RepairCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t connectionResult;
  std::uint32_t dhcpResult;
  std::uint32_t result;
  Texts steps;
  std::vector<std::wstring> commands;
  // nullopt means the item must write no NameServer value of its own.
  std::optional<std::vector<std::uint8_t>> nameServer;  // the value afterwards
  // Each way flushes once; only the case without an adapter stops before any flush.
  std::size_t flushes = 1;
};

TEST(DnsServiceTest, RepairChoosesDhcpOrThePublicResolver) {
  const std::wstring netsh = kNetsh;
  const std::wstring toStatic = netsh + L" interface ip set dns \"Local Area Connection\" static 114.114.114.114";
  const std::wstring toDhcp = netsh + L" interface ip set dns \"Local Area Connection\" dhcp";
  const std::wstring only = L"只有DNS错误\r\n";
  const std::wstring others = L"除了DNS外还有其它错误\r\n";
  const std::wstring noNetsh = L"netsh.exe文件不存在\r\n";
  // Four zero bytes, the exact data SetDnsToDhcp writes.
  const std::vector<std::uint8_t> emptyServer(4, 0);
  auto dhcp = [](std::uint32_t value) {
    return [value](SimMachine& m) { m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", value); };
  };
  auto withoutNetsh = [](std::uint32_t value) {
    return [value](SimMachine& m) {
      m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", value);
      m.sim_files().DeleteFile(kNetsh);
    };
  };
  const std::vector<RepairCase> cases = {
      {"DHCP adapter, only DNS wrong: public resolver", dhcp(1), 0, 0, 0, {only}, {toStatic}, std::nullopt},
      {"DHCP adapter, connection fault: back to DHCP", dhcp(1), 8, 0, 0, {others}, {toDhcp}, std::nullopt},
      {"DHCP adapter, DHCP service fault: back to DHCP", dhcp(1), 0, 2, 0, {others}, {toDhcp}, std::nullopt},
      {"fixed address, other faults: public resolver", dhcp(0), 8, 2, 0, {}, {toStatic}, std::nullopt},
      {"EnableDHCP missing counts as fixed", [](SimMachine&) {}, 8, 0, 0, {}, {toStatic}, std::nullopt},
      {"DHCP way without netsh: empty NameServer, done", withoutNetsh(1), 1, 0, 0, {others, noNetsh}, {},
       emptyServer},
      {"DHCP way without netsh, interface key not writable",
       [](SimMachine& m) {
         m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 1);
         m.sim_registry().DenyAccess(os::HkeyLocalMachine(), kInterfaceKey, os::kKeySetValue);
         m.sim_files().DeleteFile(kNetsh);
       },
       1, 0, QVNetFixDNSService::kRepairFailed, {others, noNetsh}, {}, std::nullopt},
      {"fixed address without netsh fails", [](SimMachine& m) { m.sim_files().DeleteFile(kNetsh); }, 1, 0,
       QVNetFixDNSService::kRepairFailed, {noNetsh}, {}, std::nullopt},
      {"static way without netsh fails", withoutNetsh(1), 0, 0, QVNetFixDNSService::kRepairFailed, {only, noNetsh},
       {}, std::nullopt},
      {"DHCP way without a connection name: registry fallback",
       [](SimMachine& m) {
         m.sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 1);
         m.sim_network().FailRouterConfigConnect(os::kErrorNotSupported);
       },
       0, 2, 0, {others, L"MprConfigServerConnect失败\r\n", kAdapterName, L"获取FriendlyName失败\r\n"}, {},
       emptyServer},
      {"fixed address without a connection name fails",
       [](SimMachine& m) { m.sim_network().FailRouterConfigConnect(os::kErrorNotSupported); }, 0, 0,
       QVNetFixDNSService::kRepairFailed,
       {L"MprConfigServerConnect失败\r\n", kAdapterName, L"获取FriendlyName失败\r\n"}, {}, std::nullopt},
      {"no adapter", [](SimMachine& m) { m.sim_network().QueueAdaptersInfoResults({os::kErrorNoData}); }, 0, 0,
       QVNetFixDNSService::kRepairFailed, {}, {}, std::nullopt, 0},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    c.setUp(s.machine.machine());
    RefPtr<INetFixItem> item = s.Item();
    // Results are handed over before Repair, as the item table does.
    item->SetItemResult(kItemConnect, c.connectionResult);
    item->SetItemResult(kItemDhcp, c.dhcpResult);
    // The clock is read first so that the netsh wait can be measured.
    const std::uint32_t start = s.machine->clock().GetTickCount();
    std::uint32_t result = 0xdead;
    // Any nonzero check fault starts the repair; kBlackDnsServer is one such fault.
    item->Repair(QVNetFixDNSService::kBlackDnsServer, &result);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.steps, s.Steps());
    EXPECT_EQ(c.commands, s.CommandLines());
    for (const auto& launch : s.machine->sim_shell().launches()) {
      EXPECT_EQ(L"open", launch.verb);
      EXPECT_EQ(std::nullopt, launch.directory);
      EXPECT_EQ(os::kSwHide, launch.showCommand);
    }
    // netsh is given two seconds; nothing else waits.
    EXPECT_EQ(c.commands.empty() ? 0u : 2000u, s.machine->clock().GetTickCount() - start);
    const auto nameServer = s.machine->sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer");
    if (c.nameServer) {
      ASSERT_TRUE(nameServer);
      EXPECT_EQ(os::kRegSz, nameServer->type);
      EXPECT_EQ(*c.nameServer, nameServer->data);
    } else {
      // netsh itself may have set the connection's servers; the item wrote no "NameServer" of its own.
      for (const std::wstring& write : s.machine->sim_registry().writes()) {
        EXPECT_EQ(std::wstring::npos, write.find(L"\\NameServer")) << write;
      }
    }
    // Each way flushes the resolver cache before its netsh step.
    EXPECT_EQ(c.flushes, s.machine->sim_network().dnsCacheFlushes());
  }
}

TEST(DnsServiceTest, ConnectionNamesThatCouldLeaveTheirQuotesNeverReachNetsh) {
  // A quote, backslash, line break, tab, DEL or U+0085 in the connection name makes both ways
  // refuse before netsh starts. Each refusal logs kUnsafeNetshNameText once, so two calls give two
  // texts.
  const std::vector<std::wstring> unsafe = {L"LAN\" static 6.6.6.6 \"x", L"LAN\\x", L"LAN\nx", L"LAN\tx",
                                            std::wstring(L"LAN") + L'\x7F', std::wstring(L"LAN") + L'\x85'};
  for (const std::wstring& name : unsafe) {
    Scenario s;
    s.machine->sim_network().SetFriendlyName(kInterfaceName, name);
    EXPECT_FALSE(QVNetFixDNSService::SetDnsByNetsh(kAdapterName, false));
    EXPECT_FALSE(QVNetFixDNSService::SetDnsByNetsh(kAdapterName, true));
    EXPECT_TRUE(s.machine->sim_shell().launches().empty());
    EXPECT_EQ(Texts(2, kUnsafeNetshNameText), s.Steps());

    // The fixed-address way fails; the DHCP way falls back to the registry.
    s.SetEnableDhcp(0);
    std::uint32_t result = 0;
    s.Item()->Repair(QVNetFixDNSService::kResolutionFailed, &result);
    EXPECT_EQ(QVNetFixDNSService::kRepairFailed, result);
    s.SetEnableDhcp(1);
    RefPtr<INetFixItem> item = s.Item();
    item->SetItemResult(kItemDhcp, 1);
    item->Repair(QVNetFixDNSService::kResolutionFailed, &result);
    EXPECT_EQ(0u, result);
    EXPECT_TRUE(s.machine->sim_registry().Get(os::HkeyLocalMachine(), kInterfaceKey, L"NameServer"));
    EXPECT_TRUE(s.machine->sim_shell().launches().empty());
  }
}

// A zero fault makes Repair return before the adapter query, so nothing is logged, queried or
// launched.
TEST(DnsServiceTest, RepairOfNothingDoesNothingEvenWithoutAnAdapter) {
  Scenario s;
  s.machine->sim_network().QueueAdaptersInfoResults({os::kErrorNoData});
  std::uint32_t result = 0xdead;
  s.Item()->Repair(0, &result);
  EXPECT_EQ(0u, result);
  EXPECT_TRUE(s.log.messages().empty());
  EXPECT_TRUE(s.machine->sim_network().adaptersInfoBufferSizes().empty());
  EXPECT_TRUE(s.CommandLines().empty());
}

TEST(DnsServiceTest, OnlyTheConnectionAndDhcpResultsAreKept) {
  Scenario s;
  s.machine->sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 1);
  RefPtr<INetFixItem> item = s.Item();
  // Ids other than the connection and DHCP items are ignored, so both stored results stay 0 and
  // the DHCP adapter gets the public resolver.
  for (std::int32_t id : {0, 3, 4, 5, 6, 7, -1}) item->SetItemResult(id, 0xFF);
  std::uint32_t result = 0;
  item->Repair(QVNetFixDNSService::kBlackDnsServer, &result);
  item->SetItemResult(kItemConnect, 4);
  // The later zero replaces the 4, so the second repair also takes the static way.
  item->SetItemResult(kItemConnect, 0);  // a later check found nothing
  item->Repair(QVNetFixDNSService::kBlackDnsServer, &result);
  const std::wstring toStatic =
      std::wstring(kNetsh) + L" interface ip set dns \"Local Area Connection\" static 114.114.114.114";
  EXPECT_EQ((std::vector<std::wstring>{toStatic, toStatic}), s.CommandLines());
}

TEST(DnsServiceTest, TheItemTableHandsOverTheStoredResultsBeforeTheRepair) {
  Scenario s;
  s.machine->sim_registry().PutDword(os::HkeyLocalMachine(), kInterfaceKey, L"EnableDHCP", 1);
  ItemSlots slots;
  ResetSlots(slots);
  // RepairItem passes the stored connection result to the item before Repair, so the DHCP adapter
  // goes back to DHCP.
  slots[kItemConnect].result = 0x20;
  std::uint32_t result = 0xdead;
  RepairItem(slots, kItemDns, QVNetFixDNSService::kResolutionFailed, &result);
  EXPECT_EQ(0u, result);
  EXPECT_EQ((std::vector<std::wstring>{std::wstring(kNetsh) + L" interface ip set dns \"Local Area Connection\" dhcp"}),
            s.CommandLines());
  ResetSlots(slots);
}

}  // namespace
}  // namespace QV
