// The interface every diagnosis-and-repair item implements, and the item ids.
#pragma once

#include <cstdint>

#include "linkmend/refcount.h"

namespace QV {

enum NetFixItemId : std::int32_t {
  kItemHardware = 0,   // adapter hardware and link
  kItemConnect = 1,    // IP configuration and gateway
  kItemDhcp = 2,       // DHCP client service
  kItemDns = 3,        // DNS servers and name resolution
  kItemHosts = 4,      // hosts file
  kItemBrowser = 5,    // browser proxy settings
  kItemUrlTest = 6,    // web reachability
};

constexpr int kNetFixItemCount = 7;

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
