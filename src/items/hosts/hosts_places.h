// The place the hosts file item's repair writes: the hosts file, its bytes and attributes.
#pragma once

#include <string>
#include <vector>

#include "items/repair_places.h"

namespace QV {

// The hosts file's path: "hosts" in the directory the TCP/IP parameters' "DataBasePath" names,
// environment references expanded; false when it cannot be had.
bool FindHostsFilePath(std::wstring* path);

std::vector<RepairPlace> HostsRepairPlaces();

}  // namespace QV
