// The connection name ("Local Area Connection") of an adapter, from the router configuration.
#include "items/adapter/adapter_friendly_name.h"

#include <string>
#include <vector>

#include "items/step_output.h"
#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/text_util.h"

namespace QV {

bool QVNetFixItemUtil::GetAdapterFriendlyName(const std::wstring& adapterName, std::wstring* friendlyName) {
  os::Network& network = os::CurrentMachine().network();
  os::Handle connection = nullptr;
  // Only the handle is tested afterwards: when the connect leaves it null, the lookup ends before
  // the interface table is read.
  network.MprConfigServerConnect(&connection);
  if (connection == nullptr) {
    MyOutput(L"MprConfigServerConnect失败\r\n");
    return false;
  }
  // The handle is released on every path.
  os::UniqueRouterConfig server(connection);

  std::vector<os::InterfaceEntry> interfaces;
  std::uint32_t bufferSize = os::kInterfaceInfoHeaderSize + os::kAdapterIndexMapSize;
  std::uint32_t neededSize = 0;
  // The size-0 call asks for the needed size; if it reports any other error, the default room for
  // a header and one entry is used for the real call.
  if (network.GetInterfaceInfo(0, &interfaces, &neededSize) == os::kErrorInsufficientBuffer) bufferSize = neededSize;
  if (network.GetInterfaceInfo(bufferSize, &interfaces, &neededSize) != os::kErrorSuccess) {
    MyOutput(L"第二次GetInterfaceInfo失败\r\n");
    return false;
  }
  for (const os::InterfaceEntry& entry : interfaces) {
    MyOutput(adapterName.c_str());
    MyOutput(entry.name.c_str());
    std::wstring name;
    // The friendly name is queried only for an entry whose name contains the adapter name,
    // ignoring case; a failed query moves on to the next entry and the first success wins. A name
    // of 256 characters or more does not fit the 512-byte buffer with its terminator.
    if (ContainsNoCase(entry.name, adapterName) &&
        network.MprConfigGetFriendlyName(server.get(), entry.name, 512, &name) == os::kErrorSuccess) {
      *friendlyName = name;
      return true;
    }
  }
  return false;
}

}  // namespace QV
