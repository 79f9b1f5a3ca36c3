// The interface every diagnosis-and-repair item implements, and the item ids.
#pragma once

#include <cstdint>

#include "linkmend/item_catalogue.h"
#include "linkmend/refcount.h"

namespace QV {

// The ids of linkmend/item_catalogue.h, which holds each item's facts.
enum NetFixItemId : std::int32_t {
  kItemHardware = catalogue::adapter_link::kId,   // adapter hardware and link
  kItemConnect = catalogue::ip_config::kId,       // IP configuration and gateway
  kItemDhcp = catalogue::dhcp_service::kId,       // DHCP client service
  kItemDns = catalogue::dns::kId,                 // DNS servers and name resolution
  kItemHosts = catalogue::hosts_file::kId,        // hosts file
  kItemBrowser = catalogue::proxy::kId,           // browser proxy settings
  kItemUrlTest = catalogue::web::kId,             // web reachability
};

constexpr int kNetFixItemCount = catalogue::kItemCount;

// Table slots 0-3 are IRefCount's; an item class joins this interface with the count through
// QVRefCountImpl1.
class INetFixItem : public IRefCount {
 public:
  // Tells the item the stored fault word of one item (possibly itself).
  virtual void SetItemResult(std::int32_t itemId, std::uint32_t fault) = 0;            // slot 4
  // Writes the fault word: 0 = nothing wrong, otherwise the item's own bits.
  virtual void Check(std::uint32_t* fault) = 0;                                         // slot 5
  // Repairs what checkFault says (0 in a repair-all pass) and writes what remains wrong.
  virtual void Repair(std::uint32_t checkFault, std::uint32_t* result) = 0;             // slot 6

 protected:
  ~INetFixItem() {}
};

}  // namespace QV
