/*
 * Declares the strong repair's writes: two values under every Tcpip interface key, through a "*"
 * segment, and the netsh resets as a lasting effect.
 */
#include "items/system/strong_repair_places.h"

#include "items/connection/dhcp_service_places.h"

namespace QV {

std::vector<RepairPlace> StrongRepairPlaces() {
  return {RegistryPlace(kStrongRepairWriter, os::HkeyLocalMachine(), std::wstring(kTcpipInterfacesKey) + kAnySubkey,
                        {L"EnableDHCP", L"NameServer"})};
}

std::vector<LastingEffect> StrongRepairLastingEffects() {
  return {{kStrongRepairWriter, "the netsh resets of the IP stack and the Winsock catalogue"}};
}

}  // namespace QV
