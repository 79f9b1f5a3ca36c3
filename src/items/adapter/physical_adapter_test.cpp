/*
 * Tests the two registry readers against a simulated registry. Each IsPhysicalAdapter case builds
 * a fresh machine and adds network-class entries with AddClassEntry, plus keys or values that are
 * denied or fail. It then checks the verdict and that every key was closed again. The
 * GetInstalledNetCards tests check append order, the size limit on ServiceName and what a key that
 * cannot be opened leaves behind.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "testing/adapter_scenario.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using testing::AddClassEntry;
using testing::kNetClassKeyPath;
using testing::kNetworkCardsPath;

struct PhysicalCase {
  const char* name;
  std::string adapterName;
  std::string description;
  std::function<void(SimMachine&)> setUp;
  bool expected;
};

// Creates the class key with no adapter entries, so the description alone decides.
void NoEntries(SimMachine& m) { m.sim_registry().AddKey(os::HkeyLocalMachine(), kNetClassKeyPath); }

TEST(IsPhysicalAdapterTest, ClassKeyDecidesFirstThenTheDescription) {
  const std::wstring classKey = kNetClassKeyPath;
  // Cases follow the function's order: early rejections, then entries that decide, entries that
  // are skipped, and finally the description keywords.
  const PhysicalCase cases[] = {
      {"empty adapter name", "", "Intel", NoEntries, false},
      {"no network class key", "{A}", "Intel", [](SimMachine&) {}, false},
      {"class key unreadable", "{A}", "Intel",
       [classKey](SimMachine& m) {
         NoEntries(m);
         // Denying read access makes the class key open fail, and that alone gives false although
         // the description has no keyword.
         m.sim_registry().DenyAccess(os::HkeyLocalMachine(), classKey, os::kKeyRead);
       },
       false},
      {"equal instance id in another case, physical", "{ab-1}", "VPN Client",
       [](SimMachine& m) { AddClassEntry(m, L"0003", L"{AB-1}", 0x84); }, true},
      {"instance id contained in the name, not physical", "\\DEVICE\\{AB-1}", "Intel",
       [](SimMachine& m) { AddClassEntry(m, L"0003", L"{ab-1}", 0x81); }, false},
      {"the first matching subkey in registry order decides", "{AB-1}", "VPN",
       [](SimMachine& m) {
         // Subkeys are visited in name order, so 0002 comes before 0010 and its 0x4 bit wins over
         // 0010's 0x1.
         AddClassEntry(m, L"0010", L"{AB-1}", 0x1);
         AddClassEntry(m, L"0002", L"{AB-1}", 0x4);
       },
       true},
      {"matching entry without Characteristics: the description decides", "{AB-1}", "Realtek PCIe",
       [](SimMachine& m) { AddClassEntry(m, L"0000", L"{AB-1}", std::nullopt); }, true},
      {"unreadable Characteristics: the next entry decides", "{AB-1}", "Realtek",
       [classKey](SimMachine& m) {
         // 0000 matches and would say physical, but its Characteristics read fails, so 0001 with
         // 0x1 decides: not physical.
         AddClassEntry(m, L"0000", L"{AB-1}", 0x4);
         AddClassEntry(m, L"0001", L"{AB-1}", 0x1);
         m.sim_registry().FailQuery(os::HkeyLocalMachine(), classKey + L"\\0000", L"Characteristics",
                                    os::kErrorAccessDenied);
       },
       false},
      {"no matching entry: description without keywords", "{AB-1}", "Realtek",
       [](SimMachine& m) { AddClassEntry(m, L"0000", L"{OTHER}", 0x1); }, true},
      {"empty instance id matches nothing", "{AB-1}", "Realtek",
       [](SimMachine& m) { AddClassEntry(m, L"0000", L"", 0x1); }, true},
      {"subkey that does not open for all access is skipped", "{AB-1}", "Realtek",
       [classKey](SimMachine& m) {
         AddClassEntry(m, L"0000", L"{AB-1}", 0x1);
         // Denying set-value access fails the all-access open of 0000, so the entry is skipped and
         // the keyword-free description gives true.
         m.sim_registry().DenyAccess(os::HkeyLocalMachine(), classKey + L"\\0000", os::kKeySetValue);
       },
       true},
      {"unreadable instance id is skipped", "{AB-1}", "Realtek",
       [classKey](SimMachine& m) {
         AddClassEntry(m, L"0000", L"{AB-1}", 0x1);
         // The instance id query fails, so the entry is skipped and the description decides.
         m.sim_registry().FailQuery(os::HkeyLocalMachine(), classKey + L"\\0000", L"NetCfgInstanceID", 5);
       },
       true},
      {"instance id longer than 512 bytes is skipped", "{AB-1}", "Realtek",
       [](SimMachine& m) { AddClassEntry(m, L"0000", L"{AB-1}" + std::wstring(300, L'x'), 0x1); }, true},
      {"empty description", "{AB-1}", "", NoEntries, false},
      {"vmware in lower case", "{AB-1}", "vmware virtual ethernet", NoEntries, false},
      {"Anchorfree in upper case", "{AB-1}", "ANCHORFREE HSS", NoEntries, false},
      {"TAP-Win32 in mixed case", "{AB-1}", "Tap-WIN32 Adapter V9", NoEntries, false},
      {"VPN inside a word", "{AB-1}", "Cisco AnyConnect vpnva", NoEntries, false},
  };
  // A fresh machine per case; an OpenKeyCount of 0 shows that every path, early returns included,
  // closes each key it opened.
  for (const PhysicalCase& c : cases) {
    ScopedMachineForTesting machine;
    c.setUp(machine.machine());
    os::AdapterInfo adapter;
    adapter.adapterName = c.adapterName;
    adapter.description = c.description;
    EXPECT_EQ(c.expected, QVNetFixItemUtil::IsPhysicalAdapter(adapter)) << c.name;
    EXPECT_EQ(0u, machine->sim_registry().OpenKeyCount()) << c.name;
  }
}

// Subkeys 1, 10, 2, 3, 4 and 5 are visited in name order. 3 is skipped because its 130 characters
// take 262 bytes with the terminator, over the 260-byte limit, and 4 is skipped for lacking
// ServiceName. 5's 129 characters (260 bytes) fit. The list's existing entry stays first.
TEST(GetInstalledNetCardsTest, AppendsEveryReadableServiceNameInRegistryOrder) {
  ScopedMachineForTesting machine;
  os::sim::SimRegistry& registry = machine->sim_registry();
  const std::wstring cards = kNetworkCardsPath;
  testing::AddNetworkCard(machine.machine(), L"2", L"e1000");
  testing::AddNetworkCard(machine.machine(), L"10", L"{B5F4-10}");
  testing::AddNetworkCard(machine.machine(), L"1", L"rtl8139");
  testing::AddNetworkCard(machine.machine(), L"3", std::wstring(130, L's'));  // 262 bytes: too long
  registry.AddKey(os::HkeyLocalMachine(), cards + L"\\4");                    // no ServiceName
  testing::AddNetworkCard(machine.machine(), L"5", std::wstring(129, L't'));  // 260 bytes: fits
  std::vector<std::wstring> list = {L"kept"};
  QVNetFixItemUtil::GetInstalledNetCards(&list);
  EXPECT_EQ((std::vector<std::wstring>{L"kept", L"rtl8139", L"{B5F4-10}", L"e1000", std::wstring(129, L't')}), list);
  EXPECT_EQ(0u, registry.OpenKeyCount());
}

TEST(GetInstalledNetCardsTest, KeyThatDoesNotOpenForAllAccessLeavesTheList) {
  ScopedMachineForTesting machine;
  testing::AddNetworkCard(machine.machine(), L"1", L"e1000");
  // Denying set-value access is enough to fail the all-access open, so nothing is appended.
  machine->sim_registry().DenyAccess(os::HkeyLocalMachine(), kNetworkCardsPath, os::kKeySetValue);
  std::vector<std::wstring> list;
  QVNetFixItemUtil::GetInstalledNetCards(&list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace QV
