/*
 * Checks and repairs the selected adapter's IPv4 settings. Check runs only when the network was
 * found unreachable and an adapter is selected. It then sets up to three independent fault bits
 * from the address, mask, gateway and two ARP attempts. Repair ignores which bits were set: any
 * nonzero check fault makes it release and renew the first entry of the interface table, then
 * pause for the renewal.
 */
#include "items/connection/connect_config_item.h"

#include <vector>

#include "items/net_fix_item_util.h"
#include "items/web/network_reachable.h"
#include "os/machine.h"
#include "support/destroy.h"

namespace QV {
namespace {

constexpr std::uint32_t kHardwareAddressBytes = 8;
constexpr std::uint32_t kRenewSettleMs = 3000;

// SendARP toward the gateway from the adapter's address with a fresh 8-byte buffer.
bool GatewayAnswersArp(const NetAdapterRecord& adapter) {
  // In/out length for SendArp, reset on each call so the second attempt does not receive a length
  // changed by the first.
  std::uint32_t length = kHardwareAddressBytes;
  return os::CurrentMachine().network().SendArp(adapter.Gateway, adapter.IpAddress, &length) == os::kErrorSuccess;
}

}  // namespace

void* QVNetFixConnectConfig::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixConnectConfig::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixConnectConfig::Check(std::uint32_t* fault) {
  *fault = 0;
  if (IsNetworkReachable()) return;

  NetAdapterRecord adapter;
  std::uint32_t adapterFault = 0;  // not this item's to report
  // The selection's fault is dropped: without an adapter the check reports 0.
  if (!QVNetFixItemUtil::FindNetAdapter(&adapter, &adapterFault)) return;

  os::Network& network = os::CurrentMachine().network();
  const std::uint32_t linkLocalMask = network.InetAddr("255.255.0.0");
  const std::uint32_t linkLocalNet = network.InetAddr("169.254.0.0") & linkLocalMask;
  if (adapter.DhcpEnabled != 0 && (adapter.IpAddress == 0 || (adapter.IpAddress & linkLocalMask) == linkLocalNet)) {
    QVNetFixItemUtil::MyOutput(L"Check Dhcp Get ip error\r\n");
    *fault |= kNoDhcpAddress;
  }
  // An adapter without a gateway fails here too, unless its own masked address is 0.
  if (adapter.IpAddress == 0 || (adapter.IpAddress & adapter.SubnetMask) != (adapter.Gateway & adapter.SubnetMask)) {
    QVNetFixItemUtil::MyOutput(L"Check IpConfig error\r\n");
    *fault |= kBadSubnet;
  }
  // The second ARP is sent only when the first fails, and the fault needs both to fail.
  if (!GatewayAnswersArp(adapter) && !GatewayAnswersArp(adapter)) {
    QVNetFixItemUtil::MyOutput(L"Check DefaultGateway error\r\n");
    *fault |= kGatewaySilent;
  }
}

void QVNetFixConnectConfig::Repair(std::uint32_t checkFault, std::uint32_t* result) {
  *result = 0;
  if (checkFault == 0) return;
  *result = kNothingRenewed;

  os::Machine& machine = os::CurrentMachine();
  os::Network& network = machine.network();
  std::vector<os::InterfaceEntry> entries;
  std::uint32_t needed = 0;
  // Size query with an empty buffer; any answer other than insufficient buffer is logged, and the
  // second call decides.
  if (network.GetInterfaceInfo(0, &entries, &needed) != os::kErrorInsufficientBuffer) {
    QVNetFixItemUtil::MyOutput(L"Step2:GetInterfaceInfo 失败\r\n");
  }
  std::uint32_t unused = 0;
  // A failed read or an empty table leaves kNothingRenewed.
  if (network.GetInterfaceInfo(needed, &entries, &unused) != os::kErrorSuccess || entries.empty()) return;

  // The first entry of the table, which need not be the adapter the check examined.
  QVNetFixItemUtil::MyOutput(L"Release And Renew\r\n");
  network.IpReleaseAddress(entries.front());
  network.IpRenewAddress(entries.front());
  // Results of release and renew are not checked; the pause lets the renewal settle before the
  // next check.
  machine.clock().Sleep(kRenewSettleMs);
  *result = 0;
}

}  // namespace QV
