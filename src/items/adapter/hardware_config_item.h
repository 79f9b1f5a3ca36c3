// Item 0: the adapter's hardware and link. Runs first in a check pass: when the web answers, it
// records that the network is reachable and looks no further; otherwise it asks the selected
// adapter's driver whether the medium is connected, to tell an unplugged cable from a dropped
// wireless link.
#pragma once

#include "items/net_fix_item.h"

namespace QV {

class QVNetFixHardwareConfig final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t {
    kNoNetCard = catalogue::adapter_link::kNoNetworkCard,           // no network card installed
    kWiredLinkDown = catalogue::adapter_link::kCableUnplugged,      // medium disconnected, hardware ready, not wireless
    kNoUsableAdapter = catalogue::adapter_link::kNoUsableAdapter,   // cards installed but no adapter usable
    kWirelessLinkDown = catalogue::adapter_link::kWirelessDown,     // medium disconnected on a wireless adapter
  };

  void* DeletingDestructor(unsigned flags) override;
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  void Check(std::uint32_t* fault) override;
  // This item has nothing to repair: it always reports nothing left.
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixHardwareConfig() = default;
};

}  // namespace QV
