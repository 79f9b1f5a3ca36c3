/*
 * Checks IsSafeNetshName against a table of names and prints the name of any case that fails.
 */
#include "items/connection/netsh_name.h"

#include <gtest/gtest.h>

namespace QV {
namespace {

// The empty name is accepted because the check only refuses characters, and 0x85 falls inside the
// refused 0x80 to 0x9F range.
TEST(NetshNameTest, QuotesBackslashesAndControlCharactersAreRefused) {
  const struct {
    std::wstring name;
    bool safe;
  } cases[] = {
      {L"Local Area Connection", true},
      {L"以太网 2", true},
      {L"Wi-Fi (5 GHz) & more", true},
      {L"", true},
      {L"LAN\" dhcp & calc", false},
      {L"LAN\\", false},
      {L"LAN\r\nset", false},
      {L"LAN\t1", false},
      {std::wstring(L"LAN") + wchar_t(0x7F), false},
      {std::wstring(L"LAN") + wchar_t(0x85), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.safe, IsSafeNetshName(c.name)) << testing::PrintToString(c.name);
}

}  // namespace
}  // namespace QV
