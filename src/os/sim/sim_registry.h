// The simulated machine's registry: HKLM and HKCU trees with typed values, names
// case-insensitive and case-preserving, subkeys enumerated in Windows' order (sorted by
// upper-cased name), access rights checked per handle, and injectable failures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/sim/sim_call_log.h"
#include "os/registry.h"

namespace os {
namespace sim {

class SimRegistry final : public Registry {
 public:
  SimRegistry();
  ~SimRegistry() override;

  std::uint32_t OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) override;
  std::uint32_t CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) override;
  std::uint32_t CloseKey(RegKey key) override;
  std::uint32_t EnumKey(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) override;
  std::uint32_t EnumValueName(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) override;
  std::uint32_t QueryValue(RegKey key, const std::wstring& name, std::uint32_t maxBytes, RegValue* value) override;
  std::uint32_t SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                         const std::vector<std::uint8_t>& data) override;
  std::uint32_t DeleteValue(RegKey key, const std::wstring& name) override;
  std::uint32_t DeleteTree(RegKey parent, const std::wstring& subKey) override;
  std::uint32_t SHSetValue(RegKey parent, const std::wstring& subKey, const std::wstring& name, std::uint32_t type,
                           const std::vector<std::uint8_t>& data) override;

  // Set-up; path is relative to root (HkeyLocalMachine() or HkeyCurrentUser()).
  void AddKey(RegKey root, const std::wstring& path);
  void Put(RegKey root, const std::wstring& path, const std::wstring& name, const RegValue& value);
  void PutString(RegKey root, const std::wstring& path, const std::wstring& name, const std::wstring& text);
  void PutDword(RegKey root, const std::wstring& path, const std::wstring& name, std::uint32_t value);
  // Removes the value when it is there.
  void Remove(RegKey root, const std::wstring& path, const std::wstring& name);
  // Opening or creating the key with any of the access bits in denied fails with
  // ERROR_ACCESS_DENIED.
  void DenyAccess(RegKey root, const std::wstring& path, std::uint32_t denied);
  // Reading the value (RegQueryValueExW, SHGetValueW) fails with error.
  void FailQuery(RegKey root, const std::wstring& path, const std::wstring& name, std::uint32_t error);
  // Writing or deleting any value of the key fails with error.
  void FailWrites(RegKey root, const std::wstring& path, std::uint32_t error);

  // Inspection.
  std::optional<RegValue> Get(RegKey root, const std::wstring& path, const std::wstring& name);
  bool KeyExists(RegKey root, const std::wstring& path);
  // "HKLM\\path\\name" of every value written or deleted, in order, as the caller spelled it.
  std::vector<std::wstring> writes();
  std::size_t OpenKeyCount();

 private:
  struct Node;
  struct OpenHandle {
    int root;
    std::vector<std::wstring> path;  // folded
    std::uint32_t access;
  };
  using Path = std::pair<int, std::vector<std::wstring>>;

  // The path of parent (a root or an open handle) and the access it was opened with.
  std::uint32_t BaseLocked(RegKey parent, Path* base, std::uint32_t* access);
  std::uint32_t DeniedLocked(const Path& path, std::uint32_t access);
  // parent's path with subKey's segments.
  std::uint32_t ResolveLocked(RegKey parent, const std::wstring& subKey, Path* path);
  // Creates the missing keys of subKey below parent, unless access to it is denied.
  std::uint32_t CreatePathLocked(RegKey parent, const std::wstring& subKey, std::uint32_t access, Path* path);
  // The path of an open key whose access includes needed.
  std::uint32_t HandleLocked(RegKey key, std::uint32_t needed, Path* path);
  Node* FindLocked(const Path& path);
  Node* CreateLocked(const Path& base, const std::vector<std::wstring>& segments);
  RegKey AddHandleLocked(const Path& path, std::uint32_t access);
  std::wstring DescribeLocked(const Path& path, const std::wstring& name);
  std::uint32_t ReadLocked(const Path& path, const std::wstring& name, std::uint32_t maxBytes, RegValue* value);
  std::uint32_t WriteLocked(const Path& path, const std::wstring& name, std::uint32_t type,
                            const std::vector<std::uint8_t>& data);
  Path RootPath(RegKey root, const std::wstring& path);

  std::mutex lock_;
  std::unique_ptr<Node> roots_[2];
  std::map<std::uintptr_t, OpenHandle> handles_;
  std::uintptr_t next_ = 0x7000;
  std::map<Path, std::uint32_t> denied_;
  std::map<std::pair<Path, std::wstring>, std::uint32_t> failedQueries_;
  std::map<Path, std::uint32_t> failedWrites_;
  CallLog<std::wstring> writes_;
};

}  // namespace sim
}  // namespace os
