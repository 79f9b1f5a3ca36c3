#include "items/proxy/proxy_places.h"

#include "items/net_fix_item.h"

namespace QV {

std::vector<RepairPlace> ProxyRepairPlaces() {
  return {RegistryPlace(kItemBrowser, os::HkeyCurrentUser(), kInternetSettingsKey,
                        {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"}),
          // Every connection's options: no value names means every value of the key.
          RegistryPlace(kItemBrowser, os::HkeyCurrentUser(), kInternetConnectionsKey, {})};
}

std::vector<LastingEffect> ProxyLastingEffects() {
  return {{kItemBrowser, "the regsvr32 registrations of the browser components (once per module load)"}};
}

}  // namespace QV
