/*
 * Finds the hosts file through the TCP/IP parameters in the registry and describes it as the
 * single file place the hosts item's repair writes.
 */
#include "items/hosts/hosts_places.h"

#include <cstdint>

#include "items/net_fix_item.h"
#include "os/machine.h"
#include "os/registry_key.h"
#include "support/library_cache.h"
#include "support/locations.h"
#include "support/path_util.h"

namespace QV {
namespace {

constexpr const wchar_t kTcpipParameters[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr std::uint32_t kMaxDataBasePathBytes = 2048;

}  // namespace

bool FindHostsFilePath(std::wstring* path) {
  LoadLibraryCached(L"Advapi32.dll");
  os::RegistryKey key;
  std::wstring directory;
  // A failed open and a failed read of DataBasePath both mean no path, and *path is left
  // untouched.
  if (key.Open(os::HkeyLocalMachine(), kTcpipParameters, os::kKeyRead) != os::kErrorSuccess ||
      key.ReadString(L"DataBasePath", kMaxDataBasePathBytes, &directory) != os::kErrorSuccess) {
    return false;
  }
  // A DataBasePath that expands to nothing gives no path rather than a bare "hosts".
  directory = ExpandEnvironment(directory);
  if (directory.empty()) return false;
  const std::wstring combined = CombinePath(directory, L"hosts");
  if (combined.empty()) return false;
  *path = combined;
  return true;
}

std::vector<RepairPlace> HostsRepairPlaces() {
  RepairPlace hosts;
  hosts.writer = kItemHosts;
  hosts.kind = PlaceKind::kFile;
  // The path is looked up each time the place is used, not when this list is built.
  hosts.filePath = &FindHostsFilePath;
  return {hosts};
}

}  // namespace QV
