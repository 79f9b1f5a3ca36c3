// The places the repairs write, as each item folder declares them beside the code that writes
// them. What a repair changed is read from exactly these places, and nothing outside them is
// ever put back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/registry.h"

namespace QV {

enum class PlaceKind { kRegistry, kService, kFile };

// The strong repair, which writes places of its own; items are 0..6.
constexpr std::int32_t kStrongRepairWriter = 7;

// A registry key path segment that stands for every subkey at its level.
constexpr const wchar_t* kAnySubkey = L"*";

struct RepairPlace {
  std::int32_t writer = 0;  // the item id, or kStrongRepairWriter
  PlaceKind kind = PlaceKind::kRegistry;
  // Registry: the root (HKLM or HKCU), the key below it ("*" segments allowed) and the value
  // names written there; no names: every value of the key.
  os::RegKey root = nullptr;
  std::wstring key;
  std::vector<std::wstring> values;
  // Service: the service whose start type a repair sets.
  std::wstring service;
  // File: finds the file's path on this machine; false when it cannot be had.
  bool (*filePath)(std::wstring* path) = nullptr;
};

// Registry values a repair writes under root\key (every value of the key when values is empty).
RepairPlace RegistryPlace(std::int32_t writer, os::RegKey root, std::wstring key, std::vector<std::wstring> values);
// A service whose start type a repair sets.
RepairPlace ServicePlace(std::int32_t writer, std::wstring service);

// What a repair does that no place can take back: programs it starts, caches it empties.
struct LastingEffect {
  std::int32_t writer = 0;
  const char* what = "";  // in words, for the report
};

// Every declared place, in item order, the strong repair's last.
const std::vector<RepairPlace>& DeclaredRepairPlaces();
const std::vector<LastingEffect>& DeclaredLastingEffects();

}  // namespace QV
