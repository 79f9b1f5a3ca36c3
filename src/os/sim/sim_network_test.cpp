/*
 * Tests the simulated network reached through a ScopedMachineForTesting. The first test checks
 * that call records are capped at kKept entries. The second checks device opens matched by path
 * regardless of case, per-OID answers and open errors reported through GetLastError. The third
 * checks IP helper tables that report the buffer size they need before they return data.
 */
#include "os/sim/sim_network.h"

#include <gtest/gtest.h>

#include "os/unique_handle.h"
#include "os/sim/sim_machine.h"

namespace os {
namespace sim {
namespace {

// A machine kept for a long run records only the latest calls, oldest first.
TEST(SimNetworkTest, CallRecordsKeepTheLatestCalls) {
  ScopedMachineForTesting machine;
  SimNetwork& network = machine->sim_network();
  // The loop makes kKept + 2 calls, so the first two ({0} and {1}) fall out: the oldest record
  // left is {2} and the newest is {kKept+1}.
  const std::size_t kept = CallLog<std::wstring>::kKept;
  std::wstring name;
  for (std::size_t i = 0; i < kept + 2; ++i) {
    network.MprConfigGetFriendlyName(nullptr, L"{" + std::to_wstring(i) + L"}", 512, &name);
  }
  const std::vector<std::wstring> queries = network.friendlyNameQueries();
  ASSERT_EQ(kept, queries.size());
  EXPECT_EQ(L"{2}", queries.front());
  EXPECT_EQ(L"{" + std::to_wstring(kept + 1) + L"}", queries.back());
}

TEST(SimNetworkTest, DevicesOpenPerPathAndAnswerTheirOids) {
  ScopedMachineForTesting machine;
  SimNetwork& network = machine->sim_network();
  SimNetwork::Device device;
  device.oids[kOidGenMediaConnectStatus] = 1;
  device.oids[kOidGenHardwareStatus] = std::nullopt;  // the driver refuses this query
  // The device is registered with an upper-case path; the open below uses lower case.
  network.SetDevice(L"\\\\.\\{AB-1}", device);
  SimNetwork::Device closed;
  closed.openError = kErrorAccessDenied;
  network.SetDevice(L"\\\\.\\{CD-2}", closed);
  {
    // The open succeeds only because device paths match regardless of case. The test later expects
    // the read and write share bits together to equal 3.
    UniqueDeviceHandle handle(network.OpenDevice(L"\\\\.\\{ab-1}", kGenericRead, kFileShareRead | kFileShareWrite));
    ASSERT_TRUE(handle);
    std::uint32_t answer = 7;
    std::uint32_t returned = 0;
    // A connected status of 1 comes back with 4 bytes reported, the size of the uint32 answer.
    EXPECT_TRUE(network.DeviceIoControl(handle.get(), kIoctlNdisQueryGlobalStats, kOidGenMediaConnectStatus, &answer,
                                        &returned));
    EXPECT_EQ(1u, answer);
    EXPECT_EQ(4u, returned);
    // Seeding both outputs with 7 and 9 shows that a refused OID leaves the answer and the byte
    // count untouched.
    answer = 7;
    returned = 9;
    EXPECT_FALSE(network.DeviceIoControl(handle.get(), kIoctlNdisQueryGlobalStats, kOidGenHardwareStatus, &answer,
                                         &returned));
    EXPECT_EQ(7u, answer);
    EXPECT_EQ(9u, returned);
    // UniqueDeviceHandle closes the handle at the end of this block, so the count drops to 0
    // below.
    EXPECT_EQ(1u, network.OpenDeviceCount());
  }
  EXPECT_EQ(0u, network.OpenDeviceCount());
  // A device set up with openError fails with that error, and a path never set up fails with
  // kErrorFileNotFound; both failures return InvalidHandle.
  EXPECT_EQ(InvalidHandle(), network.OpenDevice(L"\\\\.\\{CD-2}", kGenericRead, 3));
  EXPECT_EQ(kErrorAccessDenied, machine->sync().GetLastError());
  EXPECT_EQ(InvalidHandle(), network.OpenDevice(L"\\\\.\\{EF-3}", kGenericRead, 3));
  EXPECT_EQ(kErrorFileNotFound, machine->sync().GetLastError());
  // All three opens are recorded, failed ones included, with the path as the caller spelled it.
  ASSERT_EQ(3u, network.deviceOpens().size());
  EXPECT_EQ(L"\\\\.\\{ab-1}", network.deviceOpens()[0].path);
  EXPECT_EQ(kGenericRead, network.deviceOpens()[0].access);
  EXPECT_EQ(3u, network.deviceOpens()[0].shareMode);
  // Queries are recorded in order, including the one the driver refused.
  EXPECT_EQ((std::vector<std::uint32_t>{kOidGenMediaConnectStatus, kOidGenHardwareStatus}), network.deviceQueries());
}

TEST(SimNetworkTest, TablesAnswerWithTheSizesIpHelperNeeds) {
  ScopedMachineForTesting machine;
  SimNetwork& network = machine->sim_network();
  std::vector<AdapterInfo> adapters;
  std::uint32_t needed = 0;
  // With no adapters at all, the call reports kErrorNoData rather than a size.
  EXPECT_EQ(kErrorNoData, network.GetAdaptersInfo(kAdapterInfoSize, &adapters, &needed));
  AdapterInfo adapter;
  adapter.ipAddressList = {{"10.0.0.1", "255.0.0.0"}, {"10.0.0.2", "255.0.0.0"}};
  network.AddAdapter(adapter);
  // The test expects one adapter with two addresses to need one adapter record plus one extra
  // address string, and expects no adapters returned on overflow.
  EXPECT_EQ(kErrorBufferOverflow, network.GetAdaptersInfo(kAdapterInfoSize, &adapters, &needed));
  EXPECT_EQ(kAdapterInfoSize + kAddrStringSize, needed);
  EXPECT_TRUE(adapters.empty());
  // Passing back the reported size succeeds.
  EXPECT_EQ(kErrorSuccess, network.GetAdaptersInfo(needed, &adapters, &needed));
  EXPECT_EQ(1u, adapters.size());

  std::vector<InterfaceEntry> entries;
  network.AddInterface({4, L"\\DEVICE\\TCPIP_{AB-1}"});
  network.AddInterface({5, L"\\DEVICE\\TCPIP_{CD-2}"});
  EXPECT_EQ(kErrorInsufficientBuffer, network.GetInterfaceInfo(0, &entries, &needed));
  // Two interfaces need the header plus one index map each.
  EXPECT_EQ(kInterfaceInfoHeaderSize + 2 * kAdapterIndexMapSize, needed);
  EXPECT_EQ(kErrorSuccess, network.GetInterfaceInfo(needed, &entries, &needed));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(5u, entries[1].index);

  IfRow row;
  row.index = 4;
  // Interface 4 exists, but no if-row was set up for it, so the lookup fails with file not found.
  EXPECT_EQ(kErrorFileNotFound, network.GetIfEntry(&row));
  std::string name;
  EXPECT_EQ(kSocketError, network.GetHostName(7, &name));  // "simhost" needs 8 bytes
  // Eight bytes hold the seven characters plus a terminator, and success returns 0.
  EXPECT_EQ(0, network.GetHostName(8, &name));
  EXPECT_EQ("simhost", name);
}

}  // namespace
}  // namespace sim
}  // namespace os
