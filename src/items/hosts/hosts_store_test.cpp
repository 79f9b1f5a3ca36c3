#include "items/hosts/hosts_store.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace QV
