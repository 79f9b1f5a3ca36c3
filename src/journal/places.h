// The places of this machine that the repairs may write, expanded from what the item folders
// declare: every adapter's interface key for a "*" segment, every value of a key declared without
// value names, the hosts file where the TCP/IP parameters put it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "items/repair_places.h"
#include "os/registry.h"

namespace QV {
namespace journal {

struct Place {
  std::int32_t writer = 0;  // the declaring item id, or kStrongRepairWriter
  PlaceKind kind = PlaceKind::kRegistry;
  os::RegKey root = nullptr;  // registry
  std::wstring key;
  std::wstring value;
  std::wstring service;  // service
  std::wstring path;     // file

  // "HKLM\SYSTEM\...\Name", "service Dhcp" or the file's path.
  std::wstring Name() const;
};

// "HKLM" or "HKCU"; empty for another key.
std::wstring RootName(os::RegKey root);
// The root a name gives; null for another name.
os::RegKey RootFromName(const std::wstring& name);

// Every declared place as this machine has it, each once (the first declaration names the writer).
std::vector<Place> ExpandDeclaredPlaces();

// Whether the place is one a declaration covers: the same kind, a registry key that matches the
// declared one segment by segment ("*" any one name) with a declared value name, the declared
// service, or the file a declaration finds on this machine.
bool IsDeclared(const Place& place);
// Whether writer's own declarations cover the place.
bool IsDeclaredBy(const Place& place, std::int32_t writer);

}  // namespace journal
}  // namespace QV
