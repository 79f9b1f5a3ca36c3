#include "items/system/strong_repair_places.h"

#include "items/connection/dhcp_service_places.h"

namespace QV {

std::vector<RepairPlace> StrongRepairPlaces() {
  RepairPlace adapter;
  adapter.writer = kStrongRepairWriter;
  adapter.root = os::HkeyLocalMachine();
  adapter.key = std::wstring(kTcpipInterfacesKey) + kAnySubkey;
  adapter.values = {L"EnableDHCP", L"NameServer"};
  return {adapter};
}

std::vector<LastingEffect> StrongRepairLastingEffects() {
  return {{kStrongRepairWriter, "the netsh resets of the IP stack and the Winsock catalogue"}};
}

}  // namespace QV
