/*
 * Builds registry and service place records and joins the item folders' declarations into two
 * lists. Each list is built once, on first use.
 */
#include "items/repair_places.h"

#include <utility>

#include "items/connection/dhcp_service_places.h"
#include "items/dns/dns_places.h"
#include "items/hosts/hosts_places.h"
#include "items/proxy/proxy_places.h"
#include "items/system/strong_repair_places.h"
#include "items/web/url_test_places.h"

namespace QV {

RepairPlace RegistryPlace(std::int32_t writer, os::RegKey root, std::wstring key, std::vector<std::wstring> values) {
  // kind stays at its default, kRegistry, while service and filePath stay empty.
  RepairPlace place;
  place.writer = writer;
  place.root = root;
  place.key = std::move(key);
  place.values = std::move(values);
  return place;
}

RepairPlace ServicePlace(std::int32_t writer, std::wstring service) {
  // root stays null and values empty; only kind and service mark this as a service place.
  RepairPlace place;
  place.writer = writer;
  place.kind = PlaceKind::kService;
  place.service = std::move(service);
  return place;
}

const std::vector<RepairPlace>& DeclaredRepairPlaces() {
  // The function-local static is built once, even when first calls run at the same time, and later
  // calls return the same vector. The groups are joined in the listed order, so the proxy places
  // come after the hosts places and before the strong repair's.
  static const std::vector<RepairPlace> places = [] {
    std::vector<RepairPlace> all;
    for (const std::vector<RepairPlace>& group :
         {DhcpServiceRepairPlaces(), DnsRepairPlaces(), HostsRepairPlaces(), ProxyRepairPlaces(),
          StrongRepairPlaces()}) {
      all.insert(all.end(), group.begin(), group.end());
    }
    return all;
  }();
  return places;
}

const std::vector<LastingEffect>& DeclaredLastingEffects() {
  static const std::vector<LastingEffect> effects = [] {
    std::vector<LastingEffect> all;
    for (const std::vector<LastingEffect>& group :
         {ConnectionLastingEffects(), DnsLastingEffects(), ProxyLastingEffects(), UrlTestLastingEffects(),
          StrongRepairLastingEffects()}) {
      all.insert(all.end(), group.begin(), group.end());
    }
    return all;
  }();
  return effects;
}

}  // namespace QV
