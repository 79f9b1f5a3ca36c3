/*
 * Looks for a dead link on the selected adapter, but only when QVCheckWinHttp::IsWinHttpConnectOk
 * reports false. Check records reachability, ORs in any adapter-selection fault, then opens the
 * adapter's device. It asks the driver for the media state and, when the medium is disconnected,
 * for the hardware state. A disconnected medium on ready hardware yields a wired or wireless
 * link-down bit. Repair and SetItemResult change nothing.
 */
#include "items/adapter/hardware_config_item.h"

#include <string>

#include "items/web/check_win_http.h"
#include "items/net_fix_item_util.h"
#include "items/web/network_reachable.h"
#include "os/unique_handle.h"
#include "support/destroy.h"
#include "support/text_util.h"

namespace QV {
namespace {

// Values of the media connect status; any other value is treated as no fault.
constexpr std::uint32_t kMediaConnected = 0;
constexpr std::uint32_t kMediaDisconnected = 1;
constexpr std::uint32_t kHardwareReady = 0;

// Asks the adapter's NDIS driver for one 32-bit OID value.
bool QueryNdisOid(os::Handle device, std::uint32_t oid, std::uint32_t* answer) {
  *answer = 0;
  std::uint32_t bytesReturned = 0;
  return os::CurrentMachine().network().DeviceIoControl(device, os::kIoctlNdisQueryGlobalStats, oid, answer,
                                                         &bytesReturned);
}

// A medium that is down while the hardware is ready: wireless by interface type or description,
// wired otherwise (also when the interface row cannot be read).
std::uint32_t ClassifyLinkFailure(std::uint32_t ifIndex) {
  os::IfRow row;
  row.index = ifIndex;
  // A failed row read counts as wired.
  if (os::CurrentMachine().network().GetIfEntry(&row) != 0) return QVNetFixHardwareConfig::kWiredLinkDown;
  if (row.type == os::kIfTypeIeee80211 || ContainsNoCase(row.description, std::string("wireless")))
    return QVNetFixHardwareConfig::kWirelessLinkDown;
  return QVNetFixHardwareConfig::kWiredLinkDown;
}

// What the adapter's driver says about its link: 0, or the link failure bit.
std::uint32_t ExamineLink(os::Handle device, std::uint32_t ifIndex) {
  std::uint32_t media = 0;
  // A failed query is logged and gives no fault, so a driver that cannot answer never reports a
  // link failure.
  if (!QueryNdisOid(device, os::kOidGenMediaConnectStatus, &media)) {
    QVNetFixItemUtil::MyOutput(L"get_connect failed\r\n");
    return 0;
  }
  if (media == kMediaConnected) {
    QVNetFixItemUtil::MyOutput(L"state: ok\r\n");
    return 0;
  }
  if (media != kMediaDisconnected) return 0;
  QVNetFixItemUtil::MyOutput(L"state: bad\r\n");

  std::uint32_t hardware = 0;
  if (!QueryNdisOid(device, os::kOidGenHardwareStatus, &hardware)) {
    QVNetFixItemUtil::MyOutput(L"get_hardware failed\r\n");
    return 0;
  }
  // Only ready hardware together with a disconnected medium counts as a link failure; any other
  // hardware state gives 0.
  if (hardware != kHardwareReady) return 0;
  QVNetFixItemUtil::MyOutput(L"link error\r\n");
  return ClassifyLinkFailure(ifIndex);
}

}  // namespace

void* QVNetFixHardwareConfig::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixHardwareConfig::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixHardwareConfig::Check(std::uint32_t* fault) {
  *fault = 0;
  // When the connection test succeeds, the hardware test is skipped and fault stays 0.
  if (QVCheckWinHttp::IsWinHttpConnectOk()) {
    SetNetworkReachable(true);
    QVNetFixItemUtil::MyOutput(L"网络连接，不再进行硬件检测\r\n");
    return;
  }
  SetNetworkReachable(false);

  NetAdapterRecord adapter;
  std::uint32_t adapterFault = 0;
  const bool found = QVNetFixItemUtil::FindNetAdapter(&adapter, &adapterFault);
  *fault |= adapterFault;
  // Selection fault bits are kept even when no adapter is found.
  if (!found) return;

  const std::wstring path = L"\\\\.\\" + adapter.AdapterName;
  os::UniqueDeviceHandle device(os::CurrentMachine().network().OpenDevice(
      path, os::kGenericRead, os::kFileShareRead | os::kFileShareWrite));
  if (!device) return;
  *fault |= ExamineLink(device.get(), adapter.IfIndex);
}

void QVNetFixHardwareConfig::Repair(std::uint32_t, std::uint32_t* result) { *result = 0; }

}  // namespace QV
