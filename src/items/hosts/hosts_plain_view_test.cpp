/*
 * Checks CouldBeResolverEntry against accepted and rejected address forms. Also checks that
 * PlainEntryReader, on a simulated machine, splits bytes at line feeds, drops carriage returns
 * inside a line and hands out only the lines that could be entries.
 */
#include "items/hosts/hosts_plain_view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

TEST(HostsPlainViewTest, LinesThatCouldBeResolverEntries) {
  using namespace std::string_literals;
  const struct {
    std::string line;
    bool entry;
  } cases[] = {
      {"1.2.3.4 evil.test", true},
      {" \t203.0.113.66\tportal.example", true},
      {"127.1 short.form", true},           // inet_addr's forms: fewer parts, hexadecimal
      {"0x7f.0.0.1 hex.form", true},
      {"::1 localhost", true},
      {"fe80::1%12 link.local", true},
      {"::ffff:1.2.3.4 mapped", true},
      {"1:2:3:4:5:6:7:8 full", true},
      {"1.2.3.4", false},                   // nothing after the address
      {"1.2.3.4evil.test", false},
      {"1.2.3.4#x", false},
      {"# 1.2.3.4 comment", false},
      {"evil.test 1.2.3.4", false},
      {"1..2 x", false},
      {"1.2.3.4.5 x", false},
      {"1:2:3:4:5:6:7 seven", false},
      {"1::2::3 twice", false},
      {"12345::1 long", false},
      {"1.2.3.4 a\0b"s, false},             // a zero byte: no entry for the resolver
      {"-Nwm 1.2.3.4", false},              // 中海 in UTF-16LE
      {"", false},
  };
  // Each failure names the line that caused it.
  for (const auto& c : cases) {
    EXPECT_EQ(c.entry, CouldBeResolverEntry(c.line.data(), c.line.size())) << testing::PrintToString(c.line);
  }
}

TEST(HostsPlainViewTest, ReadsLinesAsTheResolverSplitsThem) {
  os::sim::ScopedMachineForTesting machine;
  // The comment line and the line that begins with a byte that is no address are skipped. The
  // carriage return inside "a\r.test" is dropped, and the last line is still read although no line
  // feed ends it.
  const std::string bytes = "# c\r\n1.2.3.4 a\r.test\r\n\xE9 x\n5.6.7.8\tb\xE9";
  PlainEntryReader reader(bytes);
  std::vector<std::wstring> lines;
  std::wstring line;
  while (reader.Next(&line)) lines.push_back(line);
  EXPECT_EQ((std::vector<std::wstring>{L"1.2.3.4 a.test", L"5.6.7.8\tb\u00e9"}), lines);
}

}  // namespace
}  // namespace QV
