// inet_addr reads dotted texts exactly as Winsock does, on both backends.
#include <cstdint>
#include <string>

#include "contract/contract_machine.h"

namespace contract {
namespace {

using InetAddrContractTest = ContractTest;

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The address a.b.c.d as inet_addr returns it: network byte order in memory.
constexpr std::uint32_t Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return a | (b << 8) | (c << 16) | (d << 24);
}

TEST_F(InetAddrContractTest, WinsockRules) {
  struct {
    const char* text;
    std::uint32_t expected;
  } const cases[] = {
      {"", kNone},
      {" ", 0},
      {"0.0.0.0", 0},
      {"255.255.255.255", kNone},
      {"1.2.3.4", Address(1, 2, 3, 4)},
      {"192.168.1.254", Address(192, 168, 1, 254)},
      // Short forms: the last part fills the remaining bytes.
      {"1", Address(0, 0, 0, 1)},
      {"127.1", Address(127, 0, 0, 1)},
      {"10.1.2", Address(10, 1, 0, 2)},
      {"1.2.65535", Address(1, 2, 255, 255)},
      {"1.2.65536", kNone},
      {"1.16777215", Address(1, 255, 255, 255)},
      {"1.16777216", kNone},
      {"3232235777", Address(192, 168, 1, 1)},
      {"4294967295", kNone},
      {"4294967296", kNone},
      // Octal and hexadecimal parts.
      {"0x7f.1", Address(127, 0, 0, 1)},
      {"0X7F.0.0.0x1", Address(127, 0, 0, 1)},
      {"0xffffffff", kNone},
      {"0xc0a80101", Address(192, 168, 1, 1)},
      {"0377.0.0.1", Address(255, 0, 0, 1)},
      {"010.0.0.1", Address(8, 0, 0, 1)},
      {"1.2.3.04", Address(1, 2, 3, 4)},
      {"08.0.0.1", kNone},
      {"0x", kNone},
      {"0x.1.2.3", kNone},
      // Out of range and malformed.
      {"256.1.1.1", kNone},
      {"1.2.3.256", kNone},
      {"1.2.3.4.5", kNone},
      {"1.2.3.4.", kNone},
      {"1..2.3", kNone},
      {".1.2.3", kNone},
      {"-1.2.3.4", kNone},
      {"+1.2.3.4", kNone},
      {" 1.2.3.4", kNone},
      {"a.b.c.d", kNone},
      // Whatever follows whitespace is ignored; anything else trailing is not.
      {"1.2.3.4 junk", Address(1, 2, 3, 4)},
      {"1.2.3.4\tjunk", Address(1, 2, 3, 4)},
      {"1.2 3.4", Address(1, 0, 0, 2)},
      {"1.2.3.4junk", kNone},
      {"1.2.3.4/24", kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, machine().network().InetAddr(c.text)) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace contract
