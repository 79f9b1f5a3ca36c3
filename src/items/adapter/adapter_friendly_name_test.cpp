/*
 * Tests GetAdapterFriendlyName on a simulated machine: which interface is matched, how the
 * interface-table buffer is sized, what a too-long name and each failing call give, and that every
 * run releases its router configuration handle. The captured log shows the order in which the
 * lookup walks the entries.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using Texts = std::vector<std::wstring>;

constexpr const wchar_t* kAdapter = L"{4A1B-77}";
constexpr const wchar_t* kOther = L"\\DEVICE\\TCPIP_{9999-01}";
// Contains kAdapter only when case is ignored.
constexpr const wchar_t* kMatching = L"\\DEVICE\\TCPIP_{4a1b-77}";

class FriendlyNameTest : public ::testing::Test {
 protected:
  void AddInterfaces() {
    machine_->sim_network().AddInterface({3, kOther});
    machine_->sim_network().AddInterface({7, kMatching});
  }
  // The result, with what was asked and released.
  bool Run(std::wstring* name) {
    const bool found = QVNetFixItemUtil::GetAdapterFriendlyName(kAdapter, name);
    // Checked after every run, whether it succeeded or failed: no router configuration handle may
    // stay open, and no friendly-name query may run without one.
    EXPECT_EQ(0u, machine_->sim_network().OpenRouterConfigCount());
    EXPECT_EQ(0u, machine_->sim_network().friendlyNameCallsWithoutServer());
    return found;
  }

  ScopedMachineForTesting machine_;
  QV::testing::ScopedLogCapture log_;
};

TEST_F(FriendlyNameTest, NameOfTheInterfaceThatContainsTheAdapterName) {
  AddInterfaces();
  machine_->sim_network().SetFriendlyName(kOther, L"Wrong");
  machine_->sim_network().SetFriendlyName(kMatching, L"本地连接 2");
  std::wstring name;
  EXPECT_TRUE(Run(&name));
  EXPECT_EQ(L"本地连接 2", name);
  // Each entry logs the adapter name and then its own name before the match test, so the
  // non-matching entry appears first.
  EXPECT_EQ((Texts{kAdapter, kOther, kAdapter, kMatching}), log_.messages());
  EXPECT_EQ(Texts{kMatching}, machine_->sim_network().friendlyNameQueries());
  // A size-0 probe, then the size the simulation reports as needed for two entries.
  EXPECT_EQ((std::vector<std::uint32_t>{0, 4 + 2 * 260}), machine_->sim_network().interfaceInfoBufferSizes());
}

TEST_F(FriendlyNameTest, MatchingInterfaceWithoutAFittingNameIsNoAnswer) {
  AddInterfaces();
  std::wstring name = L"kept";
  // With no friendly name set, the matching entry's query fails, so the lookup gives false.
  EXPECT_FALSE(Run(&name));
  machine_->sim_network().SetFriendlyName(kMatching, std::wstring(256, L'n'));  // 514 bytes
  EXPECT_FALSE(Run(&name));
  EXPECT_EQ(L"kept", name);
  machine_->sim_network().SetFriendlyName(kMatching, std::wstring(255, L'n'));
  EXPECT_TRUE(Run(&name));
  EXPECT_EQ(std::wstring(255, L'n'), name);
}

TEST_F(FriendlyNameTest, NoRouterConfigurationHandle) {
  AddInterfaces();
  machine_->sim_network().FailRouterConfigConnect(os::kErrorNotSupported);  // as under Wine
  std::wstring name;
  EXPECT_FALSE(Run(&name));
  EXPECT_EQ(Texts{L"MprConfigServerConnect失败\r\n"}, log_.messages());
  EXPECT_TRUE(machine_->sim_network().friendlyNameQueries().empty());
  EXPECT_TRUE(machine_->sim_network().interfaceInfoBufferSizes().empty());
}

TEST_F(FriendlyNameTest, InterfaceTableUnreadable) {
  AddInterfaces();
  machine_->sim_network().FailInterfaceInfo(os::kErrorNoData);
  std::wstring name;
  EXPECT_FALSE(Run(&name));
  EXPECT_EQ(Texts{L"第二次GetInterfaceInfo失败\r\n"}, log_.messages());
  // The size-0 probe failed with an error other than insufficient buffer, so the second call used
  // the default size for a header and one entry.
  EXPECT_EQ((std::vector<std::uint32_t>{0, 264}), machine_->sim_network().interfaceInfoBufferSizes());
}

}  // namespace
}  // namespace QV
