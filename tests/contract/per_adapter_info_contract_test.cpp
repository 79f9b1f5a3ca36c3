// GetPerAdapterInfo's answers that the DNS item relies on, on both backends.
#include <cstdint>
#include <string>
#include <vector>

#include "contract/contract_machine.h"

namespace contract {
namespace {

using PerAdapterInfoContractTest = ContractTest;

// The same unknown interface is queried with the fixed per-adapter size and with a larger
// 4096-byte buffer, so the failure cannot come from the buffer size alone.
TEST_F(PerAdapterInfoContractTest, AnUnknownInterfaceFailsAndLeavesTheListUntouched) {
  const std::vector<os::IpAddrString> before = {{"untouched", ""}};
  for (std::uint32_t size : {os::Network::kPerAdapterInfoSize, 4096u}) {
    std::vector<os::IpAddrString> servers = before;
    // A sentinel: if it is still 0x5A5A afterwards, the failing call did not report a required
    // size.
    std::uint32_t needed = 0x5A5A;
    EXPECT_NE(os::kErrorSuccess, machine().network().GetPerAdapterInfo(0x7FFFFFF0u, size, &servers, &needed));
    EXPECT_EQ(before.size(), servers.size());
    EXPECT_EQ("untouched", servers[0].ipAddress);
    EXPECT_EQ(0x5A5Au, needed);
  }
}

}  // namespace
}  // namespace contract
