#include "items/proxy/proxy_places.h"

#include "items/net_fix_item.h"

namespace QV {

std::vector<RepairPlace> ProxyRepairPlaces() {
  RepairPlace settings;
  settings.writer = kItemBrowser;
  settings.root = os::HkeyCurrentUser();
  settings.key = kInternetSettingsKey;
  settings.values = {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"};
  RepairPlace connections;
  connections.writer = kItemBrowser;
  connections.root = os::HkeyCurrentUser();
  connections.key = kInternetConnectionsKey;
  return {settings, connections};
}

std::vector<LastingEffect> ProxyLastingEffects() {
  return {{kItemBrowser, "the regsvr32 registrations of the browser components (once per module load)"}};
}

}  // namespace QV
