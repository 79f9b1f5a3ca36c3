// What a place holds: a registry value, a service's start type (and its state, which is told but
// never put back), a file's bytes and attributes. Reading and writing go through the OS seam.
#pragma once

#include <cstdint>
#include <string>

#include "journal/places.h"
#include "os/registry.h"

namespace QV {
namespace journal {

// The largest registry value and file a place may hold.
constexpr std::uint32_t kMaxValueBytes = 1u << 20;
constexpr std::uint64_t kMaxFileBytes = 64u << 20;

struct PlaceState {
  bool readable = true;  // false: the place could not be read, so nothing is known of it
  bool present = false;
  os::RegValue value;             // registry
  std::uint32_t startType = 0;    // service
  std::uint32_t serviceState = 0;  // service: its current state
  std::string bytes;              // file
  std::uint32_t attributes = 0;   // file
};

// Whether the two states hold the same thing (a service's state aside).
bool SameContent(const PlaceState& a, const PlaceState& b);

PlaceState ReadPlace(const Place& place);

// Puts state back into the place: a registry value written or deleted, a service's start type
// set, a file written through a side file that replaces it in one move, with its attributes.
// False when any call fails.
bool WritePlace(const Place& place, const PlaceState& state);

// Files of the journal itself: whole-file reads bounded by limit, and writes through a side file
// that replaces the file in one move.
bool ReadWholeFile(const std::wstring& path, std::uint64_t limit, std::string* bytes);
bool WriteFileAtomically(const std::wstring& path, const std::string& bytes);

}  // namespace journal
}  // namespace QV
