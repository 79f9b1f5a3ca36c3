// Connection names on netsh's command line, both ways: a name the module accepts reaches every
// netsh step of the DHCP and DNS items and stays one argument there, exactly itself, between its
// quotes; a name it refuses reaches none. The command lines are split as the C runtime splits a
// program's arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "items/connection/dhcp_service_item.h"
#include "items/dns/dns_service_item.h"
#include "items/item_table.h"
#include "items/connection/netsh_name.h"
#include "os/sim/sim_fold.h"
#include "os/sim/sim_machine.h"
#include "testing/adapter_scenario.h"

namespace {

constexpr const wchar_t* kAdapterName = L"{AAAA-11}";
constexpr const wchar_t* kInterfaceName = L"\\DEVICE\\TCPIP_{AAAA-11}";
constexpr const wchar_t* kMarker = L"CONNECTION";

// The C runtime's rules: blanks and tabs separate arguments outside quotes; 2n backslashes before
// a quote give n and the quote toggles quoting, 2n+1 give n and a literal quote; "" inside quotes
// is a literal quote; other backslashes are literal.
std::vector<std::wstring> SplitArguments(const std::wstring& line) {
  std::vector<std::wstring> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= line.size()) return arguments;
    std::wstring argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == L'\\') {
        ++slashes;
        ++i;
      }
      if (i < line.size() && line[i] == L'"') {
        argument.append(slashes / 2, L'\\');
        if (slashes % 2 == 1) {
          argument.push_back(L'"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          argument.push_back(L'"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(slashes, L'\\');
        if (slashes == 0 && i < line.size()) argument.push_back(line[i++]);
      }
    }
    arguments.push_back(argument);
  }
}

// A simulated machine with the selected adapter, its connection and netsh, made once.
os::sim::SimMachine& Machine() {
  static os::sim::ScopedMachineForTesting& machine = *[] {
    auto* scoped = new os::sim::ScopedMachineForTesting();
    os::sim::SimMachine& m = scoped->machine();
    QV::testing::AddClassEntry(m, L"0000", kAdapterName, 0x4);
    m.sim_network().AddAdapter(QV::testing::MakeAdapter(11, os::kMibIfTypeEthernet, "{AAAA-11}", "Realtek"));
    m.sim_network().SetBestInterface(11);
    m.sim_network().AddInterface({11, kInterfaceName});
    m.sim_shell().AddFile(L"C:\\windows\\system32\\netsh.exe");
    return scoped;
  }();
  return machine.machine();
}

// The netsh parameter texts of the DHCP and DNS items for a connection name.
std::vector<std::wstring> NetshParameters(const std::wstring& friendlyName) {
  os::sim::SimMachine& m = Machine();
  m.sim_network().SetFriendlyName(kInterfaceName, friendlyName);
  m.sim_shell().ClearLaunches();
  QV::QVNetFixDNSService::SetDnsByNetsh(kAdapterName, true);
  QV::QVNetFixDNSService::SetDnsByNetsh(kAdapterName, false);
  QV::RefPtr<QV::INetFixItem> dhcp = QV::CreateNetFixItem(QV::kItemDhcp);
  static_cast<QV::QVNetFixDHCPService*>(dhcp.get())->SetDhcpByNetsh(kAdapterName);
  const auto launches = m.sim_shell().launches();
  std::vector<std::wstring> parameters;
  for (const auto& launch : launches) parameters.push_back(launch.parameters.value_or(L""));
  return parameters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring name;
  for (std::size_t i = 0; i + 1 < size; i += 2) name.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));

  const std::vector<std::wstring> launched = NetshParameters(name);
  // The connection lookup returns names that fit its buffer of 256 UTF-16 units with the
  // terminator; the safety rule decides the rest. A refused name reaches no netsh step.
  const bool accepted = QV::IsSafeNetshName(name) && os::sim::Utf16Length(name) < 256;
  if (!accepted) {
    FUZZ_CHECK(launched.empty());
    return 0;
  }
  // An accepted name reaches every step, as the same steps for a plain name show, and stands in
  // each exactly where that plain name stands.
  static const std::vector<std::wstring> reference = NetshParameters(kMarker);
  FUZZ_CHECK(launched.size() == reference.size() && !reference.empty());
  for (std::size_t k = 0; k < launched.size(); ++k) {
    const std::vector<std::wstring> expected = SplitArguments(reference[k]);
    const std::vector<std::wstring> actual = SplitArguments(launched[k]);
    FUZZ_CHECK(actual.size() == expected.size());
    int names = 0;
    for (std::size_t j = 0; j < expected.size(); ++j) {
      if (expected[j] == kMarker) {
        FUZZ_CHECK(actual[j] == name);
        ++names;
      } else {
        FUZZ_CHECK(actual[j] == expected[j]);
      }
    }
    FUZZ_CHECK(names == 1);
  }
  return 0;
}
