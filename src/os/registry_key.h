// One open registry key over the seam: opened, read and written through its owner, closed when
// the owner goes. Results are the registry's Win32 error codes.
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

}  // namespace os
