/*
 * Checks how FormatRegValue renders a DWORD, a multi-string, an expandable string, a DWORD of the
 * wrong size and an absent value.
 */
#include "change_report.h"

#include <gtest/gtest.h>

namespace linkmend_sim {
namespace {

TEST(FormatRegValueTest, ShowsTypeAndData) {
  os::RegValue dword{os::kRegDword, os::RegDwordData(0x84)};
  os::RegValue multi{os::kRegMultiSz, os::RegMultiStringData({L"NSI", L"Tdx"})};
  os::RegValue text{os::kRegExpandSz, os::RegStringData(L"%SystemRoot%")};
  // Two bytes instead of four send the DWORD to the raw byte dump, which shows the numeric type 4
  // and each byte.
  os::RegValue shortDword{os::kRegDword, {1, 2}};
  EXPECT_EQ("REG_DWORD 0x84", FormatRegValue(dword));
  EXPECT_EQ("REG_MULTI_SZ [\"NSI\", \"Tdx\"]", FormatRegValue(multi));
  EXPECT_EQ("REG_EXPAND_SZ \"%SystemRoot%\"", FormatRegValue(text));
  EXPECT_EQ("type 4, 2 bytes: 01 02", FormatRegValue(shortDword));
  EXPECT_EQ("(absent)", FormatRegValue(std::nullopt));
}

}  // namespace
}  // namespace linkmend_sim
