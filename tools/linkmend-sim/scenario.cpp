// The healthy machine that scenarios start from.
#include <cstdio>

#include "scenario.h"

namespace linkmend_sim {
namespace {

// DefaultAdapter gives this value to wired and wireless adapters and kVirtual to every other type.
constexpr std::uint32_t kPhysicalWithUi = 0x84;  // NCF_PHYSICAL | NCF_HAS_UI
constexpr std::uint32_t kVirtual = 0x1;          // NCF_VIRTUAL

}  // namespace

Adapter DefaultAdapter(std::size_t position, AdapterType type) {
  Adapter adapter;
  char name[48];
  // The last two hex digits are position + 1, masked to a byte.
  std::snprintf(name, sizeof(name), "{3F6A8B1C-52D4-4E8A-9C17-0B2D4E6F8A%02X}", static_cast<unsigned>(position + 1) & 0xFF);
  adapter.name = name;
  adapter.type = type;
  adapter.index = 11 + static_cast<std::uint32_t>(position);
  // Only the first adapter's connection name has no number. Position 1 of a wired adapter, for
  // example, becomes "Local Area Connection 2".
  const std::string number = position == 0 ? std::string() : " " + std::to_string(position + 1);
  switch (type) {
    case AdapterType::kEthernet:
      adapter.description = "Intel(R) PRO/1000 MT Network Connection";
      adapter.connectionName = "Local Area Connection" + number;
      break;
    case AdapterType::kWireless:
      adapter.description = "Intel(R) Centrino(R) Advanced-N 6205";
      adapter.connectionName = "Wireless Network Connection" + number;
      break;
    case AdapterType::kPpp:
      adapter.description = "WAN Miniport (PPPOE)";
      adapter.connectionName = "Broadband Connection" + number;
      break;
    case AdapterType::kLoopback:
      adapter.description = "Software Loopback Interface 1";
      adapter.connectionName = "Loopback Pseudo-Interface" + number;
      break;
    case AdapterType::kOther:
      adapter.description = "Microsoft Virtual Adapter";
      adapter.connectionName = "Connection" + number;
      break;
  }
  // Only wired and wireless adapters are treated as network cards, and each adapter type gets a
  // matching characteristics value.
  const bool card = type == AdapterType::kEthernet || type == AdapterType::kWireless;
  adapter.characteristics = card ? kPhysicalWithUi : kVirtual;
  adapter.networkCard = card;
  adapter.address = "192.168.1." + std::to_string(10 + position);
  adapter.mask = "255.255.255.0";
  adapter.gateway = "192.168.1.1";
  adapter.dhcpServer = "192.168.1.1";
  adapter.dnsServers = {"192.168.1.1"};
  return adapter;
}

// Every line starts with '#', so the stock file maps no name at all.
std::vector<std::string> StockHostsLines() {
  return {"# Hosts file: maps host names to IP addresses, one entry per line.",
          "# An entry is an address and a name separated by blanks; '#' starts a comment.",
          "#",
          "# localhost name resolution is handled within DNS itself.",
          "#\t127.0.0.1       localhost",
          "#\t::1             localhost"};
}

// ReadScenario starts from this value, so a scenario file only needs the fields it changes. The
// best route names the single default adapter, and giving a list of adapters sets it afresh.
Scenario DefaultScenario() {
  Scenario scenario;
  scenario.adapters.push_back(DefaultAdapter(0, AdapterType::kEthernet));
  scenario.bestRoute = scenario.adapters.front().name;
  scenario.hosts.lines = StockHostsLines();
  return scenario;
}

}  // namespace linkmend_sim
