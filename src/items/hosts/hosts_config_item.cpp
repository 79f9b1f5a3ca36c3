#include "items/hosts/hosts_config_item.h"

#include "items/hosts/hosts_store.h"
#include "support/destroy.h"

namespace QV {

void* QVNetFixHostsConfig::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixHostsConfig::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixHostsConfig::Check(std::uint32_t* fault) {
  *fault = 0;
  QVHostsStore store;
  // Without the hosts path there is no file to look at. Without the pins the file is still
  // read: a line that names a host cannot be judged then, and counts as a fault.
  if (!store.Init() && store.hostsPath().empty()) return;
  if (!store.Scan({})) *fault |= kHostsFault;
}

void QVNetFixHostsConfig::Repair(std::uint32_t, std::uint32_t* result) {
  *result = 0;
  QVHostsStore store;
  // Without the pins, Fix leaves the file as it is and says why.
  if ((!store.Init() && store.hostsPath().empty()) || !store.Fix({})) *result |= kHostsFault;
}

}  // namespace QV
