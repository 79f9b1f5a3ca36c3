// Set-up of simulated adapters for tests: IP Helper entries, their network class key entries and
// installed network cards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "os/network.h"
#include "os/sim/sim_machine.h"

namespace QV {
namespace testing {

constexpr const wchar_t* kNetClassKeyPath =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr const wchar_t* kNetworkCardsPath = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";

inline os::AdapterInfo MakeAdapter(std::uint32_t index, std::uint32_t type, const std::string& name,
                                   const std::string& description, const std::string& ip = "192.168.1.10") {
  os::AdapterInfo adapter;
  adapter.index = index;
  adapter.type = type;
  adapter.adapterName = name;
  adapter.description = description;
  adapter.dhcpEnabled = 1;
  adapter.ipAddressList = {{ip, "255.255.255.0"}};
  adapter.gatewayList = {{"192.168.1.1", "255.255.255.255"}};
  adapter.dhcpServer = {"192.168.1.1", "255.255.255.255"};
  return adapter;
}

// A subkey of the network class key naming instanceId; no characteristics: the value is absent.
inline void AddClassEntry(os::sim::SimMachine& machine, const std::wstring& subkey, const std::wstring& instanceId,
                          std::optional<std::uint32_t> characteristics) {
  const std::wstring path = std::wstring(kNetClassKeyPath) + L"\\" + subkey;
  machine.sim_registry().PutString(os::HkeyLocalMachine(), path, L"NetCfgInstanceId", instanceId);
  if (characteristics) machine.sim_registry().PutDword(os::HkeyLocalMachine(), path, L"Characteristics", *characteristics);
}

inline void AddNetworkCard(os::sim::SimMachine& machine, const std::wstring& number, const std::wstring& service) {
  machine.sim_registry().PutString(os::HkeyLocalMachine(), std::wstring(kNetworkCardsPath) + L"\\" + number,
                                   L"ServiceName", service);
}

}  // namespace testing
}  // namespace QV
