/*
 * Tests LineDiff's markers and context, DecodeHostsFile's choice of encoding, and CollectChanges
 * end to end. The CollectChanges tests build two identical machines from one scenario. They alter
 * only the second through its ordinary registry, shell, service, file and proxy interfaces. Then
 * they check both the collected MachineChanges and the text ChangesText renders from it.
 */
#include "change_report.h"
#include "machine_changes.h"

#include <gtest/gtest.h>

#include "machine_builder.h"

namespace linkmend_sim {
namespace {

using Lines = std::vector<std::string>;

// Same helper as in the builder tests: a rejected scenario fails the test but still returns a
// default Scenario.
Scenario Read(const std::string& json) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ReadScenario(json, &scenario, &error)) << error;
  return scenario;
}

// With context 2 and these short inputs, every common line shows. The last case keeps the first
// "a" and removes the second, because an equal pair is matched before anything is skipped.
TEST(LineDiffTest, KeepsTheCommonLinesAndMarksTheRest) {
  const struct {
    Lines before, after, diff;
  } cases[] = {
      {{"a", "b"}, {"a", "b"}, {}},
      {{}, {"a"}, {"+ a"}},
      {{"a"}, {}, {"- a"}},
      {{"x", "1.2.3.4 bad", "y"}, {"x", "#1.2.3.4 bad", "y"}, {"  x", "- 1.2.3.4 bad", "+ #1.2.3.4 bad", "  y"}},
      {{"a", "b", "c"}, {"b", "c", "d"}, {"- a", "  b", "  c", "+ d"}},
      {{"a", "a"}, {"a"}, {"  a", "- a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.diff, LineDiff(c.before, c.after, 2));
}

TEST(LineDiffTest, ShowsContextAroundChangesAndMarksGapsBetweenThem) {
  const Lines before = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  const Lines after = {"1", "2x", "3", "4", "5", "6", "7", "8", "9x", "10"};
  EXPECT_EQ((Lines{"  1", "- 2", "+ 2x", "  3", "  ...", "  8", "- 9", "+ 9x", "  10"}), LineDiff(before, after, 1));
  // With context 0 only the changed lines remain, and the common run between them becomes a single
  // "  ...".
  EXPECT_EQ((Lines{"- 2", "+ 2x", "  ...", "- 9", "+ 9x"}), LineDiff(before, after, 0));
  // Context that reaches from one change to the next leaves no gap.
  EXPECT_EQ((Lines{"  1", "- 2", "+ 2x", "  3", "  4", "  5", "  6", "  7", "  8", "- 9", "+ 9x", "  10"}),
            LineDiff(before, after, 3));
}

// The ansi case's byte 0xE9 comes back re-encoded as two UTF-8 bytes, since each byte is read as
// the code point of the same value. The utf-16be case ends without CR, and an empty input gives no
// lines.
TEST(DecodeHostsFileTest, TheByteOrderMarkTellsTheEncoding) {
  const struct {
    std::string bytes;
    const char* encoding;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", "ansi", {"a", "b"}},
      {"a\xE9\r\nb", "ansi", {"a\xC3\xA9", "b"}},
      {"\xEF\xBB\xBF" "a\xC3\xA9\r\n", "utf-8-bom", {"a\xC3\xA9"}},
      {std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), "utf-16le", {"a", "b"}},
      {std::string("\xFE\xFF\0a\0\n", 6), "utf-16be", {"a"}},
      {"", "ansi", {}},
  };
  for (const auto& c : cases) {
    std::string encoding;
    EXPECT_EQ(c.lines, DecodeHostsFile(c.bytes, &encoding)) << c.encoding;
    EXPECT_EQ(c.encoding, encoding);
  }
}

// The scenario's hosts file is UTF-16 LE and its Dhcp service is disabled and stopped. The after
// machine then gets registry writes, two netsh launches, a running auto-start service, a rewritten
// hosts file and new proxy flags.
TEST(CollectChangesTest, ComparesTheMachineAsBuiltWithTheMachineAfterwards) {
  const Scenario scenario = Read(R"({"hosts": {"encoding": "utf-16le", "lines": ["# c", "1.2.3.4 x.example.com"]},
                                    "dhcp_service": {"start": "disabled", "state": "stopped"}})");
  os::sim::SimMachine before;
  os::sim::SimMachine after;
  BuildMachine(scenario, "", &before);
  BuildMachine(scenario, "", &after);

  // Two writes to DependOnService, one new value and one deletion go through the machine's
  // registry interface, so all of them enter its write log.
  os::RegKey key = nullptr;
  ASSERT_EQ(0u, after.registry().OpenKey(os::HkeyLocalMachine(), L"SYSTEM\\CurrentControlSet\\Services\\Dhcp",
                                         os::kKeyAllAccess, &key));
  after.registry().SetValue(key, L"DependOnService", os::kRegMultiSz, os::RegMultiStringData({L"NSI"}));
  after.registry().SetValue(key, L"DependOnService", os::kRegMultiSz, os::RegMultiStringData({L"Afd"}));
  after.registry().SetValue(key, L"Added", os::kRegDword, os::RegDwordData(1));
  after.registry().DeleteValue(key, L"DisplayName");
  after.registry().CloseKey(key);
  // The simulated shell both records these launches and acts on them: the Winsock reset becomes a
  // restart-pending item, and the DNS command changes the adapter's configuration, as the
  // expectations below show.
  after.shell().ShellExecute(L"open", L"C:\\Windows\\System32\\netsh.exe", std::wstring(L"winsock reset"),
                             std::nullopt, 0);
  after.shell().ShellExecute(L"open", L"C:\\Windows\\System32\\netsh.exe",
                             std::wstring(L"interface ip set dns \"Local Area Connection\" static 114.114.114.114"),
                             std::nullopt, 0);
  os::sim::SimServices::Service started;
  started.startType = os::kServiceAutoStart;
  started.state = os::kServiceRunning;
  // AddService over the built Dhcp entry gives the after state the expectations below read back.
  after.sim_services().AddService(L"Dhcp", started);
  // Written without a byte-order mark, so it decodes as ansi although the scenario's file was
  // UTF-16 LE.
  after.sim_files().PutFile(kHostsPath, "# c\r\n#1.2.3.4 x.example.com\r\n");
  after.sim_internet().SetFlags(1);

  const MachineChanges changes = CollectChanges(scenario, before, after);
  // Three distinct values: DependOnService, Added and DisplayName. The first one's before is the
  // built stock list rather than the first write's "NSI", so the before state is read from the
  // other machine.
  ASSERT_EQ(3u, changes.registry.size());  // a value written twice is listed once
  EXPECT_EQ("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Dhcp\\DependOnService", changes.registry[0].value);
  EXPECT_EQ("REG_MULTI_SZ [\"NSI\", \"Tdx\", \"Afd\"]", FormatRegValue(changes.registry[0].before));
  EXPECT_EQ("REG_MULTI_SZ [\"Afd\"]", FormatRegValue(changes.registry[0].after));
  // Added did not exist before; DisplayName existed and was deleted, so it has a before but no
  // after.
  EXPECT_FALSE(changes.registry[1].before);
  EXPECT_TRUE(changes.registry[2].before);
  EXPECT_FALSE(changes.registry[2].after);
  ASSERT_EQ(2u, changes.programs.size());
  EXPECT_EQ("C:\\Windows\\System32\\netsh.exe", changes.programs[0].file);
  EXPECT_EQ(std::optional<std::string>("winsock reset"), changes.programs[0].parameters);
  EXPECT_EQ(std::optional<std::string>("Winsock catalogue reset: complete when Windows restarts"),
            changes.programs[0].outcome);
  EXPECT_EQ(Lines{"Winsock catalogue"}, changes.restartPending);
  ASSERT_EQ(1u, changes.adapters.size());
  EXPECT_EQ("Local Area Connection", changes.adapters[0].connection);
  EXPECT_EQ("DHCP 192.168.1.10/255.255.255.0, gateway 192.168.1.1, DNS 192.168.1.1", changes.adapters[0].before);
  EXPECT_EQ("DHCP 192.168.1.10/255.255.255.0, gateway 192.168.1.1, DNS 114.114.114.114", changes.adapters[0].after);
  EXPECT_EQ("utf-16le", changes.hostsEncodingBefore);
  EXPECT_EQ("ansi", changes.hostsEncodingAfter);
  EXPECT_EQ((Lines{"  # c", "- 1.2.3.4 x.example.com", "+ #1.2.3.4 x.example.com"}), changes.hostsDiff);
  EXPECT_EQ(std::optional<std::uint32_t>(os::kServiceDisabled), changes.serviceBefore.startType);
  EXPECT_EQ(os::kServiceStopped, changes.serviceBefore.state);
  EXPECT_EQ(std::optional<std::uint32_t>(os::kServiceAutoStart), changes.serviceAfter.startType);
  EXPECT_EQ(os::kServiceRunning, changes.serviceAfter.state);
  // 9 is the flags value BuildMachine gives the default connection for this scenario, as the
  // untouched-machine report also shows.
  EXPECT_EQ(9u, changes.proxyFlagsBefore);
  EXPECT_EQ(1u, changes.proxyFlagsAfter);

  // The rendered text is checked here only by substrings; the exact text is pinned by the
  // untouched-machine test.
  const std::string text = ChangesText(changes);
  EXPECT_NE(std::string::npos, text.find("Hosts file C:\\Windows\\System32\\drivers\\etc\\hosts: utf-16le -> ansi\n"))
      << text;
  EXPECT_NE(std::string::npos, text.find("    C:\\Windows\\System32\\netsh.exe winsock reset\n")) << text;
  EXPECT_NE(std::string::npos, text.find("Proxy flags of the default connection: 0x9 -> 0x1\n")) << text;
  EXPECT_NE(std::string::npos, text.find("Service Dhcp: disabled, stopped -> auto, running\n")) << text;
  EXPECT_NE(std::string::npos, text.find("Restart pending: Winsock catalogue reset by netsh")) << text;
}

// The scenario {} builds two identical machines, so every list stays empty and the report has
// exactly this fixed shape.
TEST(CollectChangesTest, AnUntouchedMachineShowsNoChange) {
  const Scenario scenario = Read("{}");
  os::sim::SimMachine before;
  os::sim::SimMachine after;
  BuildMachine(scenario, "", &before);
  BuildMachine(scenario, "", &after);
  const MachineChanges changes = CollectChanges(scenario, before, after);
  EXPECT_TRUE(changes.registry.empty());
  EXPECT_TRUE(changes.programs.empty());
  EXPECT_TRUE(changes.hostsDiff.empty());
  EXPECT_EQ(changes.hostsEncodingBefore, changes.hostsEncodingAfter);
  EXPECT_EQ(
      "What the passes changed on the simulated machine\n"
      "  Registry values written: none\n"
      "  Programs started: none\n"
      "  Adapters: unchanged\n"
      "  Hosts file C:\\Windows\\System32\\drivers\\etc\\hosts: unchanged\n"
      "  Service Dhcp: auto, running (unchanged)\n"
      "  Proxy flags of the default connection: 0x9 (unchanged)\n",
      ChangesText(changes));
}

}  // namespace
}  // namespace linkmend_sim
