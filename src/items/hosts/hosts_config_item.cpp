#include "items/hosts/hosts_config_item.h"

#include "items/hosts/hosts_store.h"
#include "support/destroy.h"

namespace QV {

void* QVNetFixHostsConfig::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixHostsConfig::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixHostsConfig::Check(std::uint32_t* fault) {
  *fault = 0;
  QVHostsStore store;
  if (!store.Init()) return;
  if (!store.Scan({})) *fault |= kHostsFault;
}

void QVNetFixHostsConfig::Repair(std::uint32_t, std::uint32_t* result) {
  *result = 0;
  QVHostsStore store;
  if (!store.Init() || !store.Fix({})) *result |= kHostsFault;
}

}  // namespace QV
