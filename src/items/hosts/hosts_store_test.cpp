#include "items/hosts/hosts_store.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using Lines = std::vector<std::wstring>;

TEST(HostsLinesTest, CarriageReturnsLeaveNoTraceAndLineFeedsEndLines) {
  const struct {
    std::wstring text;
    Lines lines;
  } cases[] = {
      {L"a\r\nb\r\n", {L"a", L"b"}},
      {L"a\nb", {L"a", L"b"}},                  // no line end at the end
      {L"a b\rc\n", {L"a bc"}},                 // a lone carriage return inside a line
      {L"a\r", {L"a"}},                         // at the end, without a line feed
      {L"a\n\r", {L"a"}},                       // alone after the last line feed
      {L"a\r\n\r\n\r", {L"a", L""}},
      {L"\r\r\n\n", {L"", L""}},
      {L"\r", {}},
      {L"", {}},
      {L"x\n\ny", {L"x", L"", L"y"}},
      {L"\r\r\r", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, HostsLines(c.text)) << testing::PrintToString(c.text);
}

// The rewrite stays in the ANSI code page only when the reader, byte-order marks first, reads its
// bytes back as the same text: ANSI bytes that begin with a mark would read as another encoding.
TEST(EncodeHostsTextTest, AnsiBytesThatReadAsAMarkAreNotKept) {
  os::sim::ScopedMachineForTesting machine;
  machine->sim_text().SetAnsiCodePage(1252);
  const struct {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {L"# x\r\n", "# x\r\n"},
      {L"\u00ff\u00fe# x\r\n", "\xEF\xBB\xBF\xC3\xBF\xC3\xBE# x\r\n"},     // FF FE: UTF-16LE
      {L"\u00ff\u00fe# xy\r\n", "\xEF\xBB\xBF\xC3\xBF\xC3\xBE# xy\r\n"},   // even length too
      {L"\u00fe\u00ff# x\r\n", "\xEF\xBB\xBF\xC3\xBE\xC3\xBF# x\r\n"},     // FE FF: UTF-16BE
      {L"\u00ef\u00bb\u00bf# x\r\n", "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF# x\r\n"},  // EF BB BF: UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, EncodeHostsText(c.text)) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace QV
