/*
 * Tests place expansion and the declaration checks on a simulated machine. Each test builds a
 * ScopedMachineForTesting first, so ExpandDeclaredPlaces and IsDeclared read from it, and
 * FurnishMachine fills it with what the declarations look for. Places are compared through their
 * Name() strings, so these checks depend on that exact format.
 */
#include "journal/places.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "journal/journal_fixture.h"

namespace QV {
namespace journal {
namespace {

using testing::FurnishMachine;
using testing::InterfaceKey;

// Names keeps the expansion's order and any duplicates, which the count check at the end of the
// first test relies on.
std::vector<std::wstring> Names(const std::vector<Place>& places) {
  std::vector<std::wstring> names;
  for (const Place& place : places) names.push_back(place.Name());
  return names;
}

bool Has(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(JournalPlaces, ExpandsEveryAdapterTheConnectionsValuesTheServiceAndTheHostsFile) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  // This adapter key is given only NameServer, yet its EnableDHCP place is expected: declared
  // value names are listed for every expanded key without reading whether they are set.
  machine->sim_registry().PutString(os::HkeyLocalMachine(), std::wstring(kTcpipInterfacesKey) + L"{SECOND}",
                                    L"NameServer", L"");
  const std::vector<std::wstring> names = Names(ExpandDeclaredPlaces());

  EXPECT_TRUE(Has(names, L"HKLM\\" + InterfaceKey() + L"\\NameServer"));
  EXPECT_TRUE(Has(names, L"HKLM\\" + std::wstring(kTcpipInterfacesKey) + L"{SECOND}\\EnableDHCP"));
  // Domain is not listed because no declaration names it for the interface keys.
  EXPECT_FALSE(Has(names, L"HKLM\\" + InterfaceKey() + L"\\Domain"));
  EXPECT_TRUE(Has(names, L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections\\"
                         L"DefaultConnectionSettings"));
  EXPECT_TRUE(Has(names, L"service Dhcp"));
  EXPECT_TRUE(Has(names, testing::kHostsFile));
  // A place declared by two writers is listed once.
  EXPECT_EQ(std::count(names.begin(), names.end(), L"HKLM\\" + InterfaceKey() + L"\\NameServer"), 1);
}

// With the machine left unfurnished, the hosts path callback yields nothing, so no file place is
// expanded.
TEST(JournalPlaces, WithoutTheTcpipParametersThereIsNoHostsPlace) {
  os::sim::ScopedMachineForTesting machine;
  const std::vector<Place> places = ExpandDeclaredPlaces();
  EXPECT_TRUE(std::none_of(places.begin(), places.end(),
                           [](const Place& place) { return place.kind == PlaceKind::kFile; }));
}

// The places are built by hand; the registry lambda leaves kind at its kRegistry default, and
// root, key and value are all it sets.
TEST(JournalPlaces, OnlyDeclaredPlacesAreDeclared) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  const auto registry = [](os::RegKey root, const std::wstring& key, const std::wstring& value) {
    Place place;
    place.root = root;
    place.key = key;
    place.value = value;
    return place;
  };
  Place service;
  service.kind = PlaceKind::kService;
  Place file;
  file.kind = PlaceKind::kFile;
  const std::wstring interfaces = kTcpipInterfacesKey;
  // The cases cover case-blind names ("nameserver", "dhcp", a hosts path in other letter case), an
  // adapter name of the test's own choosing, a key one level too deep, an empty last segment, the
  // wrong root, and undeclared values, services and files.
  struct Case {
    const char* what;
    Place place;
    const wchar_t* service;
    const wchar_t* path;
    bool declared;
  } cases[] = {
      {"any adapter's DNS servers", registry(os::HkeyLocalMachine(), interfaces + L"{ANY}", L"nameserver"), nullptr,
       nullptr, true},
      {"a value no repair writes", registry(os::HkeyLocalMachine(), interfaces + L"{ANY}", L"Domain"), nullptr,
       nullptr, false},
      {"a key below an adapter", registry(os::HkeyLocalMachine(), interfaces + L"{ANY}\\Sub", L"NameServer"),
       nullptr, nullptr, false},
      {"an empty adapter name", registry(os::HkeyLocalMachine(), interfaces, L"NameServer"), nullptr, nullptr, false},
      {"the wrong root", registry(os::HkeyCurrentUser(), interfaces + L"{ANY}", L"NameServer"), nullptr, nullptr,
       false},
      {"any connection's options",
       registry(os::HkeyCurrentUser(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
                L"Dial-up"),
       nullptr, nullptr, true},
      {"another program's key", registry(os::HkeyLocalMachine(), L"SOFTWARE\\Example", L"Mode"), nullptr, nullptr,
       false},
      {"the Dhcp service", service, L"dhcp", nullptr, true},
      {"another service", service, L"Tcpip", nullptr, false},
      {"the hosts file", file, nullptr, L"c:\\windows\\system32\\DRIVERS\\etc\\hosts", true},
      {"another file", file, nullptr, L"C:\\Windows\\win.ini", false},
  };
  // The service or path name goes into each case's own copy of the shared place; a null pointer
  // leaves that field empty.
  for (Case& c : cases) {
    if (c.service != nullptr) c.place.service = c.service;
    if (c.path != nullptr) c.place.path = c.path;
    EXPECT_EQ(IsDeclared(c.place), c.declared) << c.what;
  }
}

}  // namespace
}  // namespace journal
}  // namespace QV
