/*
 * Implements the simulated registry as two trees of Node, one per root, keyed by folded segment
 * names and guarded by one mutex. Each public call takes lock_ and turns a root or open handle
 * plus subkey into a Path (root index and folded segments). It checks access against the handle's
 * rights and the denied_ map, then finds or creates nodes. Injected failures in failedQueries_ and
 * failedWrites_ are checked before the tree is read. Handles are counters mapped to a path and
 * access, so a handle outlives its key's deletion and then reports kErrorKeyDeleted. Each
 * successful write or value delete appends a description to writes_.
 */
#include "os/sim/sim_registry.h"

#include <iterator>

#include "os/sim/sim_fold.h"

namespace os {
namespace sim {
namespace {

// Appends the names of a key path to segments (no empty ones), folded as the registry compares
// them when fold is set.
void AppendSegments(const std::wstring& path, bool fold, std::vector<std::wstring>* segments) {
  // The end > at check drops empty pieces from leading, trailing or doubled backslashes:
  // "\\A\\\\B\\" yields {"A", "B"}.
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = path.find(L'\\', at);
    if (end == std::wstring::npos) end = path.size();
    if (end > at) {
      segments->emplace_back(path, at, end - at);
      if (fold) FoldNameInPlace(&segments->back());
    }
    at = end + 1;
  }
}

// Split keeps the caller's spelling; it feeds CreateLocked so that new nodes keep their case.
std::vector<std::wstring> Split(const std::wstring& path) {
  std::vector<std::wstring> segments;
  AppendSegments(path, false, &segments);
  return segments;
}

// Any key other than the two roots maps to -1. BaseLocked then looks it up as an open handle, and
// FindLocked treats -1 as not found.
int RootIndex(RegKey root) {
  if (root == HkeyLocalMachine()) return 0;
  if (root == HkeyCurrentUser()) return 1;
  return -1;
}

}  // namespace

// A key with its name as first created (case preserved).
struct SimRegistry::Node {
  std::wstring name;
  std::map<std::wstring, std::unique_ptr<Node>> children;  // by folded name: Windows' order
  std::vector<std::pair<std::wstring, RegValue>> values;   // in creation order

  // A linear scan comparing folded names; the first match wins.
  std::pair<std::wstring, RegValue>* FindValue(const std::wstring& valueName) {
    for (auto& value : values) {
      if (SameFoldedName(value.first, valueName)) return &value;
    }
    return nullptr;
  }
};

// These root names start the text DescribeLocked builds for writes_.
SimRegistry::SimRegistry() {
  roots_[0].reset(new Node{L"HKLM", {}, {}});
  roots_[1].reset(new Node{L"HKCU", {}, {}});
}

SimRegistry::~SimRegistry() = default;

SimRegistry::Path SimRegistry::RootPath(RegKey root, const std::wstring& path) {
  Path result{RootIndex(root), {}};
  AppendSegments(path, true, &result.second);
  return result;
}

// A root gives an empty path and kKeyAllAccess. Any other key must be a live entry in handles_,
// whose stored folded path and access are copied out.
std::uint32_t SimRegistry::BaseLocked(RegKey parent, Path* base, std::uint32_t* access) {
  const int root = RootIndex(parent);
  if (root >= 0) {
    *base = Path{root, {}};
    *access = kKeyAllAccess;
    return kErrorSuccess;
  }
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(parent));
  if (it == handles_.end()) return kErrorInvalidHandle;
  *base = Path{it->second.root, it->second.path};
  *access = it->second.access;
  return kErrorSuccess;
}

// Denial needs an exact path match plus at least one requested bit in the denied mask. A mask set
// on a parent does not cover its children.
std::uint32_t SimRegistry::DeniedLocked(const Path& path, std::uint32_t access) {
  auto it = denied_.find(path);
  return it != denied_.end() && (it->second & access) != 0 ? kErrorAccessDenied : kErrorSuccess;
}

// An empty segment list yields the root node itself.
SimRegistry::Node* SimRegistry::FindLocked(const Path& path) {
  if (path.first < 0) return nullptr;
  Node* node = roots_[path.first].get();
  for (const std::wstring& segment : path.second) {
    auto it = node->children.find(segment);
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

// The children map is keyed by folded name, while a new node keeps the segment's spelling.
// Existing keys are reused, so a key keeps the spelling it was first created with. The result is
// null only when base does not exist.
SimRegistry::Node* SimRegistry::CreateLocked(const Path& base, const std::vector<std::wstring>& segments) {
  Node* node = FindLocked(base);
  if (node == nullptr) return nullptr;
  for (const std::wstring& segment : segments) {
    // operator[] inserts an empty pointer for a new name; the next line fills it.
    std::unique_ptr<Node>& child = node->children[FoldName(segment)];
    if (child == nullptr) child.reset(new Node{segment, {}, {}});
    node = child.get();
  }
  return node;
}

// Handle values step by 4 from next_ and are never reused, so a closed handle stays invalid.
RegKey SimRegistry::AddHandleLocked(const Path& path, std::uint32_t access) {
  const std::uintptr_t value = next_;
  next_ += 4;
  handles_[value] = OpenHandle{path.first, path.second, access};
  return reinterpret_cast<RegKey>(value);
}

// Walks the tree to print each key's stored spelling. Once a segment is missing, that segment and
// every later one print in folded form. The value name is appended as the caller spelled it.
std::wstring SimRegistry::DescribeLocked(const Path& path, const std::wstring& name) {
  Node* node = roots_[path.first].get();
  std::wstring text = node->name;
  for (const std::wstring& segment : path.second) {
    if (node != nullptr) {
      auto it = node->children.find(segment);
      node = it == node->children.end() ? nullptr : it->second.get();
    }
    text += L"\\" + (node != nullptr ? node->name : segment);
  }
  return text + L"\\" + name;
}

std::uint32_t SimRegistry::ReadLocked(const Path& path, const std::wstring& name, std::uint32_t maxBytes,
                                      RegValue* value) {
  // An injected query failure wins over everything, even a missing key or value. The emptiness
  // check skips folding the name when nothing is injected.
  if (!failedQueries_.empty()) {
    auto failure = failedQueries_.find({path, FoldName(name)});
    if (failure != failedQueries_.end()) return failure->second;
  }
  Node* node = FindLocked(path);
  // The key was deleted after the handle to it was opened.
  if (node == nullptr) return kErrorKeyDeleted;
  auto* entry = node->FindValue(name);
  if (entry == nullptr) return kErrorFileNotFound;
  // Data larger than maxBytes gives kErrorMoreData and leaves value untouched: 6 bytes with
  // maxBytes 4 fails.
  if (entry->second.data.size() > maxBytes) return kErrorMoreData;
  *value = entry->second;
  return kErrorSuccess;
}

std::uint32_t SimRegistry::WriteLocked(const Path& path, const std::wstring& name, std::uint32_t type,
                                       const std::vector<std::uint8_t>& data) {
  // Injected write failures match the exact key path and come before the existence check.
  auto failure = failedWrites_.find(path);
  if (failure != failedWrites_.end()) return failure->second;
  Node* node = FindLocked(path);
  if (node == nullptr) return kErrorKeyDeleted;
  RegValue value;
  value.type = type;
  value.data = data;
  auto* entry = node->FindValue(name);
  // An overwritten value keeps its place and first spelling in enumeration; a new one goes last.
  if (entry != nullptr) {
    entry->second = value;
  } else {
    node->values.emplace_back(name, value);
  }
  writes_.push_back(DescribeLocked(path, name));
  return kErrorSuccess;
}

// The parent handle's own access is not checked here; OpenKey checks only the denied_ map against
// the requested access.
std::uint32_t SimRegistry::ResolveLocked(RegKey parent, const std::wstring& subKey, Path* path) {
  std::uint32_t access = 0;
  const std::uint32_t result = BaseLocked(parent, path, &access);
  if (result != kErrorSuccess) return result;
  AppendSegments(subKey, true, &path->second);
  return kErrorSuccess;
}

// The returned path is folded, while CreateLocked gets the caller's spelling for new keys. Denial
// is checked on the full path before anything is created, so a denied create leaves no
// intermediate keys behind.
std::uint32_t SimRegistry::CreatePathLocked(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                            Path* path) {
  Path base;
  std::uint32_t parentAccess = 0;
  std::uint32_t result = BaseLocked(parent, &base, &parentAccess);
  if (result != kErrorSuccess) return result;
  const std::vector<std::wstring> segments = Split(subKey);
  *path = base;
  for (const std::wstring& segment : segments) path->second.push_back(FoldName(segment));
  result = DeniedLocked(*path, access);
  if (result != kErrorSuccess) return result;
  return CreateLocked(base, segments) == nullptr ? kErrorKeyDeleted : kErrorSuccess;
}

std::uint32_t SimRegistry::HandleLocked(RegKey key, std::uint32_t needed, Path* path) {
  std::uint32_t access = 0;
  const std::uint32_t result = BaseLocked(key, path, &access);
  if (result != kErrorSuccess) return result;
  // Every needed bit must be present: a handle opened with only kKeyQueryValue fails SetValue with
  // access denied.
  return (access & needed) == needed ? kErrorSuccess : kErrorAccessDenied;
}

std::uint32_t SimRegistry::OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  std::uint32_t result = ResolveLocked(parent, subKey, &path);
  if (result != kErrorSuccess) return result;
  // A missing key is reported before any denial.
  if (FindLocked(path) == nullptr) return kErrorFileNotFound;
  result = DeniedLocked(path, access);
  if (result != kErrorSuccess) return result;
  *key = AddHandleLocked(path, access);
  return kErrorSuccess;
}

std::uint32_t SimRegistry::CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = CreatePathLocked(parent, subKey, access, &path);
  if (result != kErrorSuccess) return result;
  *key = AddHandleLocked(path, access);
  return kErrorSuccess;
}

std::uint32_t SimRegistry::CloseKey(RegKey key) {
  std::lock_guard<std::mutex> hold(lock_);
  // A second close of the same handle finds nothing to erase and reports an invalid handle.
  return handles_.erase(reinterpret_cast<std::uintptr_t>(key)) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

std::uint32_t SimRegistry::EnumKey(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = HandleLocked(key, kKeyEnumerateSubKeys, &path);
  if (result != kErrorSuccess) return result;
  Node* node = FindLocked(path);
  if (node == nullptr) return kErrorKeyDeleted;
  // Subkeys come in the map's folded-name order; std::advance walks the map one step at a time.
  if (index >= node->children.size()) return kErrorNoMoreItems;
  auto it = node->children.begin();
  std::advance(it, index);
  const std::wstring& found = it->second->name;
  // nameChars must leave room for a terminator, so a name whose Utf16Length is 5 needs nameChars
  // of at least 6.
  if (Utf16Length(found) + 1 > nameChars) return kErrorMoreData;
  *name = found;
  return kErrorSuccess;
}

std::uint32_t SimRegistry::EnumValueName(RegKey key, std::uint32_t index, std::uint32_t nameChars,
                                         std::wstring* name) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = HandleLocked(key, kKeyQueryValue, &path);
  if (result != kErrorSuccess) return result;
  Node* node = FindLocked(path);
  if (node == nullptr) return kErrorKeyDeleted;
  // Values enumerate in creation order.
  if (index >= node->values.size()) return kErrorNoMoreItems;
  const std::wstring& found = node->values[index].first;
  if (Utf16Length(found) + 1 > nameChars) return kErrorMoreData;
  *name = found;
  return kErrorSuccess;
}

std::uint32_t SimRegistry::QueryValue(RegKey key, const std::wstring& name, std::uint32_t maxBytes,
                                      RegValue* value) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = HandleLocked(key, kKeyQueryValue, &path);
  if (result != kErrorSuccess) return result;
  return ReadLocked(path, name, maxBytes, value);
}

std::uint32_t SimRegistry::SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                    const std::vector<std::uint8_t>& data) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = HandleLocked(key, kKeySetValue, &path);
  if (result != kErrorSuccess) return result;
  return WriteLocked(path, name, type, data);
}

std::uint32_t SimRegistry::DeleteValue(RegKey key, const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = HandleLocked(key, kKeySetValue, &path);
  if (result != kErrorSuccess) return result;
  // Deletes honour injected write failures just as SetValue does.
  auto failure = failedWrites_.find(path);
  if (failure != failedWrites_.end()) return failure->second;
  Node* node = FindLocked(path);
  if (node == nullptr) return kErrorKeyDeleted;
  const std::wstring folded = FoldName(name);
  for (auto it = node->values.begin(); it != node->values.end(); ++it) {
    if (FoldName(it->first) == folded) {
      node->values.erase(it);
      // The record uses the caller's spelling of the deleted name.
      writes_.push_back(DescribeLocked(path, name));
      return kErrorSuccess;
    }
  }
  return kErrorFileNotFound;
}

std::uint32_t SimRegistry::DeleteTree(RegKey parent, const std::wstring& subKey) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  const std::uint32_t result = ResolveLocked(parent, subKey, &path);
  if (result != kErrorSuccess) return result;
  // A resolved path with no segments is a root itself, and deleting it is refused.
  if (path.second.empty()) return kErrorAccessDenied;
  Path parentPath = path;
  parentPath.second.pop_back();
  Node* node = FindLocked(parentPath);
  // Erasing the child drops its whole subtree. Handles still open below it then get
  // kErrorKeyDeleted. No access check or writes_ record applies here.
  if (node == nullptr || node->children.erase(path.second.back()) == 0) return kErrorFileNotFound;
  return kErrorSuccess;
}

std::uint32_t SimRegistry::SHSetValue(RegKey parent, const std::wstring& subKey, const std::wstring& name,
                                      std::uint32_t type, const std::vector<std::uint8_t>& data) {
  std::lock_guard<std::mutex> hold(lock_);
  Path path;
  // Creates any missing keys, with kKeySetValue checked against denials, then writes; no handle is
  // left open.
  const std::uint32_t result = CreatePathLocked(parent, subKey, kKeySetValue, &path);
  if (result != kErrorSuccess) return result;
  return WriteLocked(path, name, type, data);
}

// Set-up calls bypass denials, injected failures and the writes_ log. With a root other than the
// two, CreateLocked finds no base and nothing is added.
void SimRegistry::AddKey(RegKey root, const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  CreateLocked(Path{RootIndex(root), {}}, Split(path));
}

void SimRegistry::Put(RegKey root, const std::wstring& path, const std::wstring& name, const RegValue& value) {
  std::lock_guard<std::mutex> hold(lock_);
  Node* node = CreateLocked(Path{RootIndex(root), {}}, Split(path));
  auto* entry = node->FindValue(name);
  if (entry != nullptr) {
    entry->second = value;
  } else {
    node->values.emplace_back(name, value);
  }
}

// A missing key or value is silently ignored.
void SimRegistry::Remove(RegKey root, const std::wstring& path, const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  Node* node = FindLocked(RootPath(root, path));
  if (node == nullptr) return;
  const std::wstring folded = FoldName(name);
  for (auto it = node->values.begin(); it != node->values.end(); ++it) {
    if (FoldName(it->first) == folded) {
      node->values.erase(it);
      return;
    }
  }
}

void SimRegistry::PutString(RegKey root, const std::wstring& path, const std::wstring& name,
                            const std::wstring& text) {
  RegValue value;
  value.type = kRegSz;
  value.data = RegStringData(text);
  Put(root, path, name, value);
}

void SimRegistry::PutDword(RegKey root, const std::wstring& path, const std::wstring& name, std::uint32_t value) {
  RegValue entry;
  entry.type = kRegDword;
  entry.data = RegDwordData(value);
  Put(root, path, name, entry);
}

void SimRegistry::DenyAccess(RegKey root, const std::wstring& path, std::uint32_t denied) {
  std::lock_guard<std::mutex> hold(lock_);
  // Keyed by the folded path, so any spelling of the key matches; a later call replaces the mask.
  denied_[RootPath(root, path)] = denied;
}

void SimRegistry::FailQuery(RegKey root, const std::wstring& path, const std::wstring& name, std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  // Keyed by folded path and folded value name, matching the lookup in ReadLocked.
  failedQueries_[{RootPath(root, path), FoldName(name)}] = error;
}

void SimRegistry::FailWrites(RegKey root, const std::wstring& path, std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  failedWrites_[RootPath(root, path)] = error;
}

// Inspection reads the tree directly, ignoring injected query failures.
std::optional<RegValue> SimRegistry::Get(RegKey root, const std::wstring& path, const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  Node* node = FindLocked(RootPath(root, path));
  if (node == nullptr) return std::nullopt;
  auto* entry = node->FindValue(name);
  if (entry == nullptr) return std::nullopt;
  return entry->second;
}

bool SimRegistry::KeyExists(RegKey root, const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  return FindLocked(RootPath(root, path)) != nullptr;
}

std::vector<std::wstring> SimRegistry::writes() {
  std::lock_guard<std::mutex> hold(lock_);
  // Returns a copy, so callers can read it without holding the lock.
  return writes_;
}

std::size_t SimRegistry::OpenKeyCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return handles_.size();
}

}  // namespace sim
}  // namespace os
