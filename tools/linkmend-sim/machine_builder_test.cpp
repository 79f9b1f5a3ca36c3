/*
 * Tests that BuildMachine turns a scenario's JSON into a simulated machine that reads back as
 * described, both through its registry and through the module's own helpers. Each test parses a
 * JSON scenario with Read and builds a machine from it. The hosts test only checks the bytes
 * EncodeHostsFile produces. The tests that call module helpers build into the machine of a
 * ScopedMachineForTesting, the one os::CurrentMachine() returns inside that scope, so the helpers
 * see what BuildMachine put there.
 */
#include "machine_builder.h"

#include <gtest/gtest.h>

#include "items/web/check_win_http.h"
#include "items/net_fix_item_util.h"
#include "os/machine.h"

namespace linkmend_sim {
namespace {

// Registry path prefix of the per-adapter TCP/IP parameters; InterfaceValue appends an adapter's
// name to reach that adapter's key.
constexpr const wchar_t* kInterfaces = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

// Parses a scenario and records a test failure with the parser's message when it is rejected; the
// scenario is returned either way, so the test goes on and fails on its own checks as well.
Scenario Read(const std::string& json) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ReadScenario(json, &scenario, &error)) << error;
  return scenario;
}

// Each char of the adapter's name becomes one wchar_t, so this expects ASCII names such as GUID
// strings; the result is nullopt when the key or the value is absent.
std::optional<os::RegValue> InterfaceValue(os::sim::SimMachine& machine, const Adapter& adapter, const wchar_t* name) {
  return machine.sim_registry().Get(os::HkeyLocalMachine(), kInterfaces + std::wstring(adapter.name.begin(), adapter.name.end()),
                                    name);
}

// One line of three characters is encoded in each of the five encodings. The ANSI case is 5 bytes,
// one byte per character plus CR and LF. Each UTF-16 case is 12 bytes: a two-byte mark and five
// two-byte code units (three characters, CR, LF).
TEST(HostsEncodingTest, EachEncodingWritesItsMarkAndCrLfLineEnds) {
  const struct {
    HostsEncoding encoding;
    std::string bytes;
  } cases[] = {
      {HostsEncoding::kAnsi, std::string("a\xE9?\r\n", 5)},
      {HostsEncoding::kUtf8, "a\xC3\xA9\xE4\xB8\xAD\r\n"},
      {HostsEncoding::kUtf8Bom, "\xEF\xBB\xBF" "a\xC3\xA9\xE4\xB8\xAD\r\n"},
      {HostsEncoding::kUtf16Le, std::string("\xFF\xFE" "a\0\xE9\0\x2D\x4E\r\0\n\0", 12)},
      {HostsEncoding::kUtf16Be, std::string("\xFE\xFF\0a\0\xE9\x4E\x2D\0\r\0\n", 12)},
  };
  for (const auto& c : cases) {
    HostsFile hosts;
    hosts.encoding = c.encoding;
    hosts.lines = {"a\xC3\xA9\xE4\xB8\xAD"};  // "a", e acute, a CJK character
    // Streaming the enum's number names the failing case, since the loop gives no other label.
    EXPECT_EQ(c.bytes, EncodeHostsFile(hosts)) << static_cast<int>(c.encoding);
  }
}

// The first adapter is configured statically from its scenario fields. The second gives raw
// interface_values, which are written as given, while the builder still fills in DHCP-style values
// such as DhcpIPAddress and leaves out IPAddress.
TEST(MachineBuilderTest, StaticAndDhcpAdaptersGetTheirInterfaceKeysAndGivenValuesWin) {
  const Scenario scenario = Read(R"({"adapters": [
      {"dhcp": false, "address": "192.168.1.50", "gateway": "192.168.1.1", "dns_servers": ["1.1.1.1", "8.8.8.8"]},
      {"interface_values": {"EnableDHCP": 0, "Domain": "corp"}}]})");
  os::sim::SimMachine machine;
  BuildMachine(scenario, "", &machine);
  const Adapter& fixed = scenario.adapters[0];
  EXPECT_EQ(0u, os::RegDataDword(InterfaceValue(machine, fixed, L"EnableDHCP")->data));
  EXPECT_EQ(std::vector<std::wstring>{L"192.168.1.50"},
            os::RegDataMultiString(InterfaceValue(machine, fixed, L"IPAddress")->data));
  // NameServer is a single comma-joined string of the dns_servers list, in the given order.
  EXPECT_EQ(L"1.1.1.1,8.8.8.8", os::RegDataString(InterfaceValue(machine, fixed, L"NameServer")->data));
  const Adapter& given = scenario.adapters[1];
  EXPECT_EQ(0u, os::RegDataDword(InterfaceValue(machine, given, L"EnableDHCP")->data));
  EXPECT_EQ(L"corp", os::RegDataString(InterfaceValue(machine, given, L"Domain")->data));
  // The JSON gives this adapter no address, so the lease address comes from BuildMachine itself.
  EXPECT_EQ(L"192.168.1.11", os::RegDataString(InterfaceValue(machine, given, L"DhcpIPAddress")->data));
  // The optional converts to bool here: a static IPAddress value must be absent on this adapter.
  EXPECT_FALSE(InterfaceValue(machine, given, L"IPAddress"));
}

// Four scenarios check Dhcp's DependOnService. With no release given, the value follows the
// default list. "xp" follows that release's own list. An explicit list replaces it, and null
// removes the value. A final scenario marks the service not present and expects no service at all.
TEST(MachineBuilderTest, DhcpDependenciesFollowTheReleaseUnlessGivenOrAbsent) {
  const struct {
    const char* json;
    std::optional<std::vector<std::wstring>> dependOn;
  } cases[] = {
      {"{}", std::vector<std::wstring>{L"NSI", L"Tdx", L"Afd"}},
      {R"({"windows": {"release": "xp"}})", std::vector<std::wstring>{L"Tcpip", L"Afd", L"NetBT"}},
      {R"({"dhcp_service": {"depend_on": ["Tcpip"]}})", std::vector<std::wstring>{L"Tcpip"}},
      {R"({"dhcp_service": {"depend_on": null}})", std::nullopt},
  };
  for (const auto& c : cases) {
    os::sim::SimMachine machine;
    BuildMachine(Read(c.json), "", &machine);
    const std::optional<os::RegValue> value = machine.sim_registry().Get(
        os::HkeyLocalMachine(), L"SYSTEM\\CurrentControlSet\\Services\\Dhcp", L"DependOnService");
    // ASSERT rather than EXPECT, so *c.dependOn is never dereferenced when the expectation is
    // nullopt but a value was found.
    ASSERT_EQ(c.dependOn.has_value(), value.has_value()) << c.json;
    if (value) {
      EXPECT_EQ(*c.dependOn, os::RegDataMultiString(value->data)) << c.json;
    }
  }
  os::sim::SimMachine machine;
  BuildMachine(Read(R"({"dhcp_service": {"present": false}})"), "", &machine);
  EXPECT_FALSE(machine.sim_services().Get(kDhcpServiceName));
}

// The module's own adapter helpers see the machine as the scenario describes it.
TEST(MachineBuilderTest, TheModuleSelectsThePhysicalAdapterBehindAVirtualBestRoute) {
  // The second adapter is a virtual one, not a network card, and holds the best route. The module
  // is expected to pass over it and pick the wireless adapter, whose index 11 and friendly name
  // the builder supplies because the JSON gives neither.
  const Scenario scenario = Read(R"({"adapters": [
      {"type": "wireless", "address": "10.1.1.9"},
      {"name": "{9C2E4F61-7B3A-4D85-A1E0-6F5B2C8D4A90}", "description": "TAP-Win32 Adapter V9", "index": 30,
       "characteristics": 129, "network_card": false}],
      "best_route": "{9C2E4F61-7B3A-4D85-A1E0-6F5B2C8D4A90}"})");
  // Installs a fresh machine as the current one for this scope, so the module's helpers below read
  // what BuildMachine puts into it.
  os::sim::ScopedMachineForTesting current;
  BuildMachine(scenario, "", &current.machine());
  QV::NetAdapterRecord record;
  std::uint32_t fault = 0;
  ASSERT_TRUE(QV::QVNetFixItemUtil::FindNetAdapter(&record, &fault));
  EXPECT_EQ(11u, record.IfIndex);
  std::wstring friendlyName;
  ASSERT_TRUE(QV::QVNetFixItemUtil::GetAdapterFriendlyName(record.AdapterName, &friendlyName));
  EXPECT_EQ(L"Wireless Network Connection", friendlyName);
  std::vector<std::wstring> cards;
  QV::QVNetFixItemUtil::GetInstalledNetCards(&cards);
  // Only the wireless adapter counts as an installed card, since the virtual one is marked
  // network_card false.
  EXPECT_EQ(1u, cards.size());
}

// An empty adapters array leaves no card, so FindNetAdapter fails and reports kFaultNoNetworkCard
// through its out parameter.
TEST(MachineBuilderTest, WithoutAdaptersOrCardsTheModuleFindsNoNetworkCard) {
  os::sim::ScopedMachineForTesting current;
  BuildMachine(Read(R"({"adapters": []})"), "", &current.machine());
  QV::NetAdapterRecord record;
  std::uint32_t fault = 0;
  EXPECT_FALSE(QV::QVNetFixItemUtil::FindNetAdapter(&record, &fault));
  EXPECT_EQ(QV::kFaultNoNetworkCard, fault);
}

// On both x86 and x64, the path GetSystemToolPath returns must point at an existing file exactly
// when tools.netsh is true. In the third case the path is still returned but the file is absent.
TEST(MachineBuilderTest, SystemToolsAreFoundWhereA32BitProcessLooksOnEitherArchitecture) {
  for (const char* json : {R"({"windows": {"architecture": "x86"}})", R"({"windows": {"architecture": "x64"}})",
                           R"({"windows": {"architecture": "x64"}, "tools": {"netsh": false}})"}) {
    os::sim::ScopedMachineForTesting current;
    const Scenario scenario = Read(json);
    BuildMachine(scenario, "", &current.machine());
    std::wstring netsh;
    ASSERT_TRUE(QV::QVNetFixItemUtil::GetSystemToolPath(L"netsh.exe", &netsh));
    EXPECT_EQ(scenario.tools.netsh, os::CurrentMachine().shell().PathFileExists(netsh)) << json;
  }
}

// The probe asks the portal of the simulated clock's tick (www.baidu.com at the guard's start).
TEST(MachineBuilderTest, APortalMayAnswerOtherwiseThanTheRest) {
  // Each case sets how portals answer in general ("portals") and per host ("by_portal"). A
  // by_portal entry for a host the probe does not ask (third case) leaves the general setting in
  // force. A by_portal answer for the asked host overrides a failing general setting (fourth
  // case).
  const struct {
    const char* json;
    bool reachable;
  } cases[] = {
      {"{}", true},
      {R"({"web": {"by_portal": {"www.baidu.com": "refuse"}}})", false},
      {R"({"web": {"by_portal": {"www.qq.com": "refuse"}}})", true},
      {R"({"web": {"portals": "time-out", "by_portal": {"www.baidu.com": "answer"}}})", true},
      {R"({"web": {"portals": "unresolved"}})", false},
  };
  for (const auto& c : cases) {
    os::sim::ScopedMachineForTesting current;
    BuildMachine(Read(c.json), "", &current.machine());
    // Guards the cases' premise: if the built clock's tick were not a multiple of kProbeHostCount,
    // the probe would ask another portal and the by_portal cases would test nothing.
    ASSERT_EQ(0u, os::CurrentMachine().clock().GetTickCount() % QV::kProbeHostCount);
    EXPECT_EQ(c.reachable, QV::QVCheckWinHttp::IsWinHttpConnectOk()) << c.json;
  }
}

}  // namespace
}  // namespace linkmend_sim
