/*
 * Turns the repair declarations into concrete places on this machine and checks given places
 * against those declarations. ExpandDeclaredPlaces splits each declared registry key into
 * backslash segments. It replaces every "*" segment with each subkey found under the prefix built
 * so far, and a declaration without value names takes every value the key holds; a service or file
 * declaration yields one place. IsDeclared and IsDeclaredBy work the other way, matching a place
 * against the declarations segment by segment, and their key match reads nothing from the
 * registry. All name comparisons ignore case, and enumeration goes through the current machine's
 * registry seam.
 */
#include "journal/places.h"

#include <cstdint>

#include "os/machine.h"
#include "os/registry_key.h"
#include "support/text_util.h"

namespace QV {
namespace journal {
namespace {

constexpr std::uint32_t kRegistryNameChars = 16384;

// Splits on every backslash and keeps empty pieces: "A\\B" gives {"A","B"}, "A\\" gives {"A",""}
// and an empty key gives one empty segment; KeyMatches relies on those empty segments.
std::vector<std::wstring> Segments(const std::wstring& key) {
  std::vector<std::wstring> segments;
  std::wstring current;
  for (wchar_t c : key) {
    if (c == L'\\') {
      segments.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // The piece after the last backslash is kept even when empty, so there is always one more
  // segment than there are backslashes.
  segments.push_back(current);
  return segments;
}

// A separator goes in only once joined is non-empty, so {"", "A"} gives "A" with no leading
// backslash, and an empty prefix gives "", which SubkeyNames opens as the root itself.
std::wstring Join(const std::vector<std::wstring>& segments) {
  std::wstring joined;
  for (const std::wstring& segment : segments) {
    if (!joined.empty()) joined += L'\\';
    joined += segment;
  }
  return joined;
}

// The subkey names of root\key, in the registry's order; none when it cannot be opened.
std::vector<std::wstring> SubkeyNames(os::RegKey root, const std::wstring& key) {
  std::vector<std::wstring> names;
  os::RegistryKey opened;
  // A key that cannot be opened, absent ones included, gives no subkeys, so a "*" below it expands
  // to nothing.
  if (opened.Open(root, key, os::kKeyEnumerateSubKeys) != os::kErrorSuccess) return names;
  for (os::RegistrySubkeyIterator subkey(opened, kRegistryNameChars); subkey.Valid(); ++subkey) {
    names.push_back(subkey.Name());
  }
  return names;
}

std::vector<std::wstring> ValueNames(os::RegKey root, const std::wstring& key) {
  std::vector<std::wstring> names;
  os::RegistryKey opened;
  if (opened.Open(root, key, os::kKeyQueryValue) != os::kErrorSuccess) return names;
  std::wstring name;
  // Values are read by index from 0 until the seam returns anything but success, so the end of the
  // list and a failed read both end it there.
  for (std::uint32_t index = 0; os::CurrentMachine().registry().EnumValueName(opened.Handle(), index,
                                                                              kRegistryNameChars, &name) ==
                                os::kErrorSuccess;
       ++index) {
    names.push_back(name);
  }
  return names;
}

// Every existing key the declared path names, "*" segments replaced by each subkey.
std::vector<std::wstring> ExpandKey(os::RegKey root, const std::vector<std::wstring>& segments) {
  // found starts as one empty prefix, and each segment either extends every prefix or fans it out
  // per subkey: "Interfaces\\*" with subkeys {A} and {B} gives "Interfaces\\{A}" and
  // "Interfaces\\{B}". Literal segments are appended without a read.
  std::vector<std::vector<std::wstring>> found{{}};
  for (const std::wstring& segment : segments) {
    std::vector<std::vector<std::wstring>> next;
    for (const std::vector<std::wstring>& prefix : found) {
      if (segment == kAnySubkey) {
        for (const std::wstring& name : SubkeyNames(root, Join(prefix))) {
          next.push_back(prefix);
          next.back().push_back(name);
        }
      } else {
        next.push_back(prefix);
        next.back().push_back(segment);
      }
    }
    // Once a "*" finds no subkeys, found is empty and stays empty, so the declaration yields no
    // keys.
    found.swap(next);
  }
  std::vector<std::wstring> keys;
  for (const std::vector<std::wstring>& key : found) keys.push_back(Join(key));
  return keys;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return EqualsNoCase(a, b); }

// Both keys are split the same way, and the segment counts must be equal, so a key one level below
// an adapter never matches.
bool KeyMatches(const std::wstring& declared, const std::wstring& key) {
  const std::vector<std::wstring> pattern = Segments(declared);
  const std::vector<std::wstring> actual = Segments(key);
  if (pattern.size() != actual.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // An empty segment matches nothing, not even "*": the bare interfaces key ends in a backslash,
    // so it has the right count but an empty last name.
    if (actual[i].empty()) return false;
    if (pattern[i] != kAnySubkey && !SameName(pattern[i], actual[i])) return false;
  }
  return true;
}

// The kinds must agree first. A registry place then needs the same root, a non-empty value name
// and a matching key; a service compares by name, and a file by the path its declaration computes
// now.
bool Matches(const RepairPlace& declared, const Place& place) {
  if (declared.kind != place.kind) return false;
  switch (place.kind) {
    case PlaceKind::kRegistry: {
      if (declared.root != place.root || place.value.empty() || !KeyMatches(declared.key, place.key)) return false;
      // A declaration without value names covers every value of a matching key, just as
      // ExpandDeclaredPlaces lists them all.
      if (declared.values.empty()) return true;
      for (const std::wstring& value : declared.values) {
        if (SameName(value, place.value)) return true;
      }
      return false;
    }
    case PlaceKind::kService:
      return SameName(declared.service, place.service);
    case PlaceKind::kFile: {
      std::wstring path;
      // The path is computed on each call, so a declaration whose callback is absent or fails
      // covers no file.
      return declared.filePath != nullptr && declared.filePath(&path) && SameName(path, place.path);
    }
  }
  return false;
}

}  // namespace

// This name is the identity of a place: ExpandDeclaredPlaces drops a place whose kind and
// case-blind name equal an earlier one's.
std::wstring Place::Name() const {
  switch (kind) {
    case PlaceKind::kRegistry:
      // An unknown root gives an empty RootName, so the name then begins with a backslash.
      return RootName(root) + L"\\" + key + L"\\" + value;
    case PlaceKind::kService:
      return L"service " + service;
    case PlaceKind::kFile:
      return path;
  }
  return std::wstring();
}

std::wstring RootName(os::RegKey root) {
  if (root == os::HkeyLocalMachine()) return L"HKLM";
  if (root == os::HkeyCurrentUser()) return L"HKCU";
  return std::wstring();
}

os::RegKey RootFromName(const std::wstring& name) {
  if (name == L"HKLM") return os::HkeyLocalMachine();
  if (name == L"HKCU") return os::HkeyCurrentUser();
  return nullptr;
}

std::vector<Place> ExpandDeclaredPlaces() {
  std::vector<Place> places;
  // add keeps the first of any same-kind, same-name places, so the writer kept is the first
  // declaration's. The search is linear over places already added.
  const auto add = [&places](const Place& place) {
    for (const Place& known : places) {
      if (known.kind == place.kind && SameName(known.Name(), place.Name())) return;
    }
    places.push_back(place);
  };
  for (const RepairPlace& declared : DeclaredRepairPlaces()) {
    // place is reused across keys and values: each iteration overwrites key and value, and fields
    // of other kinds stay at their defaults.
    Place place;
    place.writer = declared.writer;
    place.kind = declared.kind;
    switch (declared.kind) {
      case PlaceKind::kRegistry:
        place.root = declared.root;
        for (const std::wstring& key : ExpandKey(declared.root, Segments(declared.key))) {
          place.key = key;
          const std::vector<std::wstring> values =
              declared.values.empty() ? ValueNames(declared.root, key) : declared.values;
          for (const std::wstring& value : values) {
            place.value = value;
            add(place);
          }
        }
        break;
      case PlaceKind::kService:
        place.service = declared.service;
        add(place);
        break;
      case PlaceKind::kFile:
        // When the path callback yields nothing, no file place is listed at all.
        if (declared.filePath != nullptr && declared.filePath(&place.path)) add(place);
        break;
    }
  }
  return places;
}

// For registry places only the key pattern and value name are compared, so a place need not exist
// on this machine to count as declared.
bool IsDeclared(const Place& place) {
  for (const RepairPlace& declared : DeclaredRepairPlaces()) {
    if (Matches(declared, place)) return true;
  }
  return false;
}

// Only declarations whose writer equals writer count, so a place declared by two items is covered
// for each of them.
bool IsDeclaredBy(const Place& place, std::int32_t writer) {
  for (const RepairPlace& declared : DeclaredRepairPlaces()) {
    if (declared.writer == writer && Matches(declared, place)) return true;
  }
  return false;
}

}  // namespace journal
}  // namespace QV
