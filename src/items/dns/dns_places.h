// The places the DNS item's repair writes.
#pragma once

#include <vector>

#include "items/repair_places.h"

namespace QV {

// The adapter's DNS server value (netsh changes it too, and the repair writes it when netsh
// cannot be started).
std::vector<RepairPlace> DnsRepairPlaces();
std::vector<LastingEffect> DnsLastingEffects();

}  // namespace QV
