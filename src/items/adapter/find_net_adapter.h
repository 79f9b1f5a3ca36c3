// The adapter selection the items work on.
#pragma once

#include <cstdint>
#include <string>

#include "items/adapter/net_adapter_record.h"
#include "linkmend/item_catalogue.h"

namespace QV {

// Adapter fault bits that FindNetAdapter ORs into a fault word when it selects nothing.
constexpr std::uint32_t kFaultNoNetworkCard = catalogue::kSelectionNoNetworkCard;
constexpr std::uint32_t kFaultNoUsableAdapter = catalogue::kSelectionNoUsableAdapter;

// The four destinations of the route lookup, in order; nothing is sent to them.
constexpr int kRouteProbeAddressCount = 4;
extern const char* const kRouteProbeAddresses[kRouteProbeAddressCount];

namespace QVNetFixItemUtil {

// Selects the adapter the items work on and copies it into record (reset to blank first).
// *faultWord is reset to 0 and receives kFaultNoNetworkCard or kFaultNoUsableAdapter when the
// system has no adapter, or none that qualifies.
bool FindNetAdapter(NetAdapterRecord* record, std::uint32_t* faultWord);
// The route probe address at index GetTickCount() & 3.
std::string PickRouteProbeAddress();

}  // namespace QVNetFixItemUtil
}  // namespace QV
