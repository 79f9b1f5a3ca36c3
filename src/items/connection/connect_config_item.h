// Item 1: the selected adapter's IPv4 configuration. Checks whether DHCP gave it a real address,
// whether its gateway lies in its subnet and whether the gateway answers ARP; the repair releases
// and renews the DHCP lease of the first adapter of the interface table.
#pragma once

#include "items/net_fix_item.h"

namespace QV {

class QVNetFixConnectConfig final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t {
    kNoDhcpAddress = catalogue::ip_config::kNoDhcpAddress,   // DHCP adapter without an address, or a link-local one
    kBadSubnet = catalogue::ip_config::kBadSubnet,           // no address, or the gateway outside the subnet
    kGatewaySilent = catalogue::ip_config::kGatewaySilent,   // the gateway did not answer ARP twice
  };
  // What the repair leaves when it released and renewed nothing.
  static constexpr std::uint32_t kNothingRenewed = catalogue::ip_config::kNothingRenewed;

  void* DeletingDestructor(unsigned flags) override;
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  // Skipped (0) when the adapter link item found the web reachable in this pass.
  void Check(std::uint32_t* fault) override;
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixConnectConfig() = default;
};

}  // namespace QV
