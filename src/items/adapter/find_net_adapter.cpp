// The adapter selection: the best route's adapter when it is physical, else the first physical
// Ethernet or wireless adapter by route state, interface state or the local host's address.
#include "items/adapter/find_net_adapter.h"

#include <cstdint>
#include <string>
#include <vector>

#include "items/net_fix_item_util.h"
#include "os/machine.h"
#include "support/code_page.h"
#include "support/text_util.h"

namespace QV {

// Indexed by PickRouteProbeAddress with the low two bits of the tick count, so the entries are
// used in turn as the tick advances.
const char* const kRouteProbeAddresses[kRouteProbeAddressCount] = {"101.226.4.6", "218.30.118.6", "140.207.198.6",
                                                                  "123.125.81.6"};

namespace {

using Adapters = std::vector<os::AdapterInfo>;

// At most capacity - 1 UTF-16 units of text, never splitting a surrogate pair.
std::wstring Truncated(const std::wstring& text, std::size_t capacity) {
  // Counts the kept characters and the units they take; a code point above 0xFFFF costs two units
  // and is dropped whole when only one unit is left. With capacity 132, 200 plain characters keep
  // 131.
  std::size_t units = 0;
  std::size_t count = 0;
  for (wchar_t c : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    const std::size_t width = code > 0xFFFFu ? 2 : 1;
    if (units + width > capacity - 1) break;
    units += width;
    ++count;
  }
  return text.substr(0, count);
}

// Only the first entry of a list is used; an empty list gives empty text.
std::string FirstAddress(const std::vector<os::IpAddrString>& list) {
  return list.empty() ? std::string() : list.front().ipAddress;
}

std::string FirstMask(const std::vector<os::IpAddrString>& list) {
  return list.empty() ? std::string() : list.front().ipMask;
}

bool IsWiredOrWireless(const os::AdapterInfo& adapter) {
  return adapter.type == os::kMibIfTypeEthernet || adapter.type == os::kIfTypeIeee80211;
}

// The first Ethernet or wireless entry, in list order, that is physical and accepted by more.
template <class More>
const os::AdapterInfo* FirstPhysical(const Adapters& adapters, More more) {
  for (const os::AdapterInfo& adapter : adapters) {
    if (IsWiredOrWireless(adapter) && QVNetFixItemUtil::IsPhysicalAdapter(adapter) && more(adapter)) return &adapter;
  }
  return nullptr;
}

// Any physical Ethernet or wireless adapter, with no further test.
const os::AdapterInfo* FirstPhysical(const Adapters& adapters) {
  return FirstPhysical(adapters, [](const os::AdapterInfo&) { return true; });
}

// When no route answers: an adapter whose interface is connected, else the one that carries the
// local host name's address.
const os::AdapterInfo* SelectWithoutRoute(const Adapters& adapters) {
  os::Network& network = os::CurrentMachine().network();
  // First pass: the interface row must be readable and its operational status at least connected,
  // so an adapter whose row read fails is skipped.
  const os::AdapterInfo* selected = FirstPhysical(adapters, [&network](const os::AdapterInfo& adapter) {
    os::IfRow row;
    row.index = adapter.index;
    return network.GetIfEntry(&row) == os::kErrorSuccess && row.operStatus >= os::kIfOperStatusConnected;
  });
  if (selected != nullptr) return selected;
  std::string hostName;
  std::vector<std::uint32_t> hostAddresses;
  // The second pass needs a host name and at least one resolved address; if either lookup fails,
  // nothing is selected.
  if (network.GetHostName(128, &hostName) != 0 || !network.GetHostByName(hostName, &hostAddresses) ||
      hostAddresses.empty()) {
    return nullptr;
  }
  // Only the first resolved address is compared.
  const std::uint32_t hostAddress = hostAddresses.front();
  return FirstPhysical(adapters, [&network, hostAddress](const os::AdapterInfo& adapter) {
    const std::string address = FirstAddress(adapter.ipAddressList);
    // An address that contains 169.254 anywhere is never matched, even when it equals the host's
    // address.
    return address.find("169.254") == std::string::npos && network.InetAddr(address) == hostAddress;
  });
}

void CopyAdapter(const os::AdapterInfo& adapter, NetAdapterRecord* record) {
  os::Network& network = os::CurrentMachine().network();
  // Both texts are converted from the ANSI code page and cut to the record's capacities; each
  // address field comes from the first list entry only, turned into a number by InetAddr.
  record->AdapterName = Truncated(AnsiToWide(adapter.adapterName.c_str()), kAdapterNameCapacity);
  record->IpAddress = network.InetAddr(FirstAddress(adapter.ipAddressList));
  record->SubnetMask = network.InetAddr(FirstMask(adapter.ipAddressList));
  record->Gateway = network.InetAddr(FirstAddress(adapter.gatewayList));
  record->DhcpServer = network.InetAddr(adapter.dhcpServer.ipAddress);
  record->DhcpEnabled = adapter.dhcpEnabled;
  record->Description = Truncated(AnsiToWide(adapter.description.c_str()), kAdapterDescriptionCapacity);
  record->IfIndex = adapter.index;
}

// Tells the two no-adapter faults apart only by whether any network card is installed at all.
std::uint32_t NoAdapterFault() {
  std::vector<std::wstring> cards;
  QVNetFixItemUtil::GetInstalledNetCards(&cards);
  return cards.empty() ? kFaultNoNetworkCard : kFaultNoUsableAdapter;
}

}  // namespace

std::string QVNetFixItemUtil::PickRouteProbeAddress() {
  // The low two bits give an index from 0 to 3, so a tick count of 4006 picks the third address.
  return kRouteProbeAddresses[os::CurrentMachine().clock().GetTickCount() & 3];
}

bool QVNetFixItemUtil::FindNetAdapter(NetAdapterRecord* record, std::uint32_t* faultWord) {
  *record = NetAdapterRecord();
  *faultWord = 0;
  os::Network& network = os::CurrentMachine().network();

  Adapters adapters;
  std::uint32_t size = os::kAdapterInfoSize;
  // The first call uses a fixed size; on buffer overflow it reports the needed size, and the
  // second call uses that. A failed retry, or a first-call error other than no data, returns false
  // with no fault bit.
  std::uint32_t result = network.GetAdaptersInfo(size, &adapters, &size);
  if (result == os::kErrorBufferOverflow) {
    if (network.GetAdaptersInfo(size, &adapters, &size) != os::kErrorSuccess) return false;
  } else if (result == os::kErrorNoData) {
    *faultWord |= NoAdapterFault();
    return false;
  } else if (result != os::kErrorSuccess) {
    return false;
  }

  const std::uint32_t destination = network.InetAddr(PickRouteProbeAddress());
  std::uint32_t bestIndex = 0;
  result = network.GetBestInterface(destination, &bestIndex);
  const os::AdapterInfo* selected = nullptr;
  if (result == os::kErrorSuccess) {
    const os::AdapterInfo* best = nullptr;
    for (const os::AdapterInfo& adapter : adapters) {
      if (adapter.index == bestIndex) {
        best = &adapter;
        break;
      }
    }
    // An index that matches no listed adapter ends the lookup with a log line and no fault bit.
    if (best == nullptr) {
      MyOutput(L"未找到适配器索引\r\n");
      return false;
    }
    // A physical best adapter is taken whatever its type; only the fallback requires Ethernet or
    // wireless.
    selected = IsPhysicalAdapter(*best) ? best : FirstPhysical(adapters);
  } else if (result == os::kErrorNetworkUnreachable || result == os::kErrorCanNotComplete) {
    // These two results skip the interface-state and host-address tests and take the first
    // qualifying adapter in list order.
    selected = FirstPhysical(adapters);
  } else {
    // Any other route error, such as not found, falls back to interface state and then to the host
    // address.
    selected = SelectWithoutRoute(adapters);
  }

  // Each way of selecting nothing after the adapter list was read ends here with a fault bit,
  // except the unmatched best index above.
  if (selected == nullptr) {
    MyOutput(L"未找到数据\r\n");
    *faultWord |= NoAdapterFault();
    return false;
  }
  CopyAdapter(*selected, record);
  return true;
}

}  // namespace QV
