/*
 * Tests the journal's change summaries on a simulated machine: which hosts lines a repair
 * commented out, how each kind of place state is shown as text, and which item a registry change
 * is credited to. Each test opens a scoped simulated machine first. The last test furnishes that
 * machine, so reading the interface's NameServer value and its adapter's friendly name returns
 * real data.
 */
#include "journal/change_summary.h"

#include <gtest/gtest.h>

#include "journal/journal_fixture.h"

namespace QV {
namespace journal {
namespace {

TEST(ChangeSummary, NamesTheHostsLinesCommentedOutAtTheirPlace) {
  os::sim::ScopedMachineForTesting machine;
  // Line breaks may be CRLF or LF, and a tab or a run of spaces between the fields comes out as
  // one space in the reported line. A line that was already commented out gives nothing. An after
  // text with more lines than the before text gives nothing at all.
  const struct {
    const char* what;
    std::string before;
    std::string after;
    std::vector<std::string> lines;
  } cases[] = {
      {"two of three", "127.0.0.1 localhost\r\n10.1.2.3\tintranet.corp\r\n192.168.5.5  nas.local\r\n",
       "127.0.0.1 localhost\r\n#10.1.2.3\tintranet.corp\r\n#192.168.5.5  nas.local\r\n",
       {"10.1.2.3 intranet.corp", "192.168.5.5 nas.local"}},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "1\0 \0h\0\n\0", 10), std::string("\xFF\xFE#\0" "1\0 \0h\0\n\0", 12),
       {"1 h"}},
      {"a comment already there", "#a b\n", "##a b\n", {}},
      {"lines added", "a b\n", "#a b\nc d\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommentedOutLines(c.before, c.after), c.lines) << c.what;
}

TEST(ChangeSummary, FormatsEachKindOfState) {
  os::sim::ScopedMachineForTesting machine;
  Place registry;
  PlaceState value;
  value.present = true;
  value.value = {os::kRegMultiSz, os::RegMultiStringData({L"Tcpip", L"Afd"})};
  EXPECT_EQ(FormatState(registry, value), "REG_MULTI_SZ [\"Tcpip\", \"Afd\"]");
  // A DWORD is shown in uppercase hex after 0x, so 10 becomes 0xA.
  value.value = {os::kRegDword, os::RegDwordData(10)};
  EXPECT_EQ(FormatState(registry, value), "REG_DWORD 0xA");
  // A default state is not present, so it prints as absent whatever the place.
  EXPECT_EQ(FormatState(registry, PlaceState()), "(absent)");
  Place service;
  service.kind = PlaceKind::kService;
  PlaceState dhcp;
  dhcp.present = true;
  dhcp.startType = os::kServiceDisabled;
  dhcp.serviceState = os::kServiceStopped;
  EXPECT_EQ(FormatState(service, dhcp), "disabled, stopped");
  PlaceState unreadable;
  unreadable.readable = false;
  EXPECT_EQ(FormatState(service, unreadable), "(unreadable)");
}

TEST(ChangeSummary, AChangeCountsForTheLastWriterThatDeclaresIt) {
  os::sim::ScopedMachineForTesting machine;
  testing::FurnishMachine(machine.machine());
  Place nameServer;
  nameServer.writer = kItemDhcp;
  nameServer.root = os::HkeyLocalMachine();
  nameServer.key = testing::InterfaceKey();
  nameServer.value = L"NameServer";
  PlaceState before = ReadPlace(nameServer);
  PlaceState after = before;
  after.value.data = os::RegStringData(L"");
  JournalEntry entry;
  entry.places.push_back(PlaceRecord{nameServer, before, after});
  // The entry's writers list decides the credited item, not the place's own writer field. The last
  // listed writer that declares the place wins, so Dhcp then Dns gives DNS, and Dns then the
  // strong repair gives the strong repair.
  for (const auto& c : {std::make_pair(std::vector<std::int32_t>{kItemDhcp, kItemDns}, "DNS"),
                        std::make_pair(std::vector<std::int32_t>{kItemDhcp}, "DHCP service"),
                        std::make_pair(std::vector<std::int32_t>{kItemDns, kStrongRepairWriter}, "strong repair")}) {
    entry.writers = c.first;
    const std::vector<Change> changes = DescribeChanges(entry);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].item, c.second);
    EXPECT_EQ(changes[0].kind, "registry");
    EXPECT_EQ(changes[0].before, "REG_SZ \"198.51.100.53\"");
    EXPECT_EQ(changes[0].after, "REG_SZ \"\"");
    EXPECT_EQ(changes[0].summary, "DNS servers of Local Area Connection: 198.51.100.53 \xE2\x86\x92 (none)");
  }
}

}  // namespace
}  // namespace journal
}  // namespace QV
