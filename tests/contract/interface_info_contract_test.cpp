// GetInterfaceInfo on a machine whose only interface is loopback (the contract tests run in a
// private network without adapters): what the adapter items see when there is no adapter.
#include <cstdint>
#include <vector>

#include "contract/contract_machine.h"

namespace contract {
namespace {

using InterfaceInfoContractTest = ContractTest;

// Measured under Wine 8.0: the size query asks for the bare header (4 bytes) and a buffer of that
// size, or larger, succeeds with no entries; loopback is never listed. Windows documents
// ERROR_NO_DATA for a system without IPv4 adapters, and also says a returned table holds room for
// one entry even when it lists none, so a Windows machine may answer 232 here, or ask for 264
// bytes; the simulated machine gives the answer measured.
TEST_F(InterfaceInfoContractTest, AnEmptyTableAsksForItsHeaderThenListsNothing) {
  os::Network& network = machine().network();
  const std::vector<os::InterfaceEntry> untouched = {{7, L"untouched"}};

  std::vector<os::InterfaceEntry> entries = untouched;
  std::uint32_t needed = 0x5A5A;
  EXPECT_EQ(os::kErrorInsufficientBuffer, network.GetInterfaceInfo(0, &entries, &needed));
  EXPECT_EQ(os::kInterfaceInfoHeaderSize, needed);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(L"untouched", entries[0].name);

  for (std::uint32_t size : {os::kInterfaceInfoHeaderSize, os::kInterfaceInfoHeaderSize + os::kAdapterIndexMapSize}) {
    entries = untouched;
    needed = 0x5A5A;
    EXPECT_EQ(os::kErrorSuccess, network.GetInterfaceInfo(size, &entries, &needed)) << size;
    EXPECT_TRUE(entries.empty()) << size;
    EXPECT_EQ(0x5A5Au, needed) << size;
  }
}

}  // namespace
}  // namespace contract
