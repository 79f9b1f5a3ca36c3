// One open registry key over the seam: opened, read and written through its owner, closed when
// the owner goes, and the walk over its subkeys' names. Results are the registry's Win32 error
// codes. A write that creates its key when it is missing goes through Registry::SHSetValue
// instead: SHSetValueW opens or creates the key and closes it again in the one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/registry.h"
#include "os/unique_handle.h"

namespace os {

constexpr std::uint32_t kErrorUnsupportedType = 1630;

class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(RegistryKey&&) = default;
  RegistryKey& operator=(RegistryKey&&) = default;

  // RegOpenKeyExW; a key held before is closed, also when the open fails.
  [[nodiscard]] std::uint32_t Open(RegKey parent, const std::wstring& subKey, std::uint32_t access);
  bool Valid() const { return key_.valid(); }
  RegKey Handle() const { return key_.get(); }

  // The value as stored, read with a buffer of maxBytes (a larger value answers ERROR_MORE_DATA).
  [[nodiscard]] std::uint32_t ReadValue(const std::wstring& name, std::uint32_t maxBytes, RegValue* value) const;
  // The first four bytes of the value, little-endian, whatever its type; fewer bytes are
  // zero-extended. *value is untouched on failure.
  [[nodiscard]] std::uint32_t ReadValueDW(const std::wstring& name, std::uint32_t* value) const;
  // A REG_SZ or REG_EXPAND_SZ value (unexpanded) read with a buffer of maxBytes; another type
  // answers ERROR_UNSUPPORTED_TYPE. *text is untouched on failure.
  [[nodiscard]] std::uint32_t ReadString(const std::wstring& name, std::uint32_t maxBytes, std::wstring* text) const;

  // RegSetValueExW and RegDeleteValueW.
  std::uint32_t WriteValue(const std::wstring& name, std::uint32_t type, const std::vector<std::uint8_t>& data);
  std::uint32_t DeleteValue(const std::wstring& name);

 private:
  UniqueRegKey key_;
};

// The names of an open key's subkeys, one RegEnumKeyExW per step from index 0, with a name buffer
// of nameChars characters (terminator included). A name too long for it is passed over; the walk
// ends at ERROR_NO_MORE_ITEMS or at any other failure, which Result() then tells.
//   for (RegistrySubkeyIterator subkey(key, 256); subkey.Valid(); ++subkey) Use(subkey.Name());
// The key must stay open while the walk goes on.
class RegistrySubkeyIterator {
 public:
  RegistrySubkeyIterator(const RegistryKey& key, std::uint32_t nameChars);

  // A name is at hand.
  bool Valid() const { return result_ == kErrorSuccess; }
  const std::wstring& Name() const { return name_; }
  // The enumeration index of the name at hand.
  std::uint32_t Index() const { return index_; }
  // kErrorSuccess while Valid(), then the enumeration's last result (kErrorNoMoreItems at the end).
  std::uint32_t Result() const { return result_; }
  RegistrySubkeyIterator& operator++();

 private:
  // Reads the name at index_ or the first one after it that fits.
  void Read();

  RegKey key_;
  std::uint32_t nameChars_;
  std::uint32_t index_ = 0;
  std::uint32_t result_ = kErrorSuccess;
  std::wstring name_;
};

}  // namespace os
