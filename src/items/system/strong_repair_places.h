// The places the strong repair writes besides what netsh resets.
#pragma once

#include <vector>

#include "items/repair_places.h"

namespace QV {

// The selected adapter's DHCP switch and DNS server value.
std::vector<RepairPlace> StrongRepairPlaces();
std::vector<LastingEffect> StrongRepairLastingEffects();

}  // namespace QV
