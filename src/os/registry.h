// Registry keys and values of HKLM and HKCU. Results are Win32 error codes (LSTATUS); out
// parameters are untouched on failure. Value data is as the registry holds it: strings are
// UTF-16LE bytes on every build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/types.h"

namespace os {

// An HKEY; null means none.
using RegKey = void*;
inline RegKey HkeyCurrentUser() { return reinterpret_cast<RegKey>(static_cast<std::uintptr_t>(0x80000001u)); }
inline RegKey HkeyLocalMachine() { return reinterpret_cast<RegKey>(static_cast<std::uintptr_t>(0x80000002u)); }

// Value types.
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

// Access rights.
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr std::uint32_t kKeyRead = 0x20019;
constexpr std::uint32_t kKeyWrite = 0x20006;
constexpr std::uint32_t kKeyAllAccess = 0xF003F;

constexpr std::uint32_t kErrorMoreData = 234;
constexpr std::uint32_t kErrorNoMoreItems = 259;
constexpr std::uint32_t kErrorKeyDeleted = 1018;

struct RegValue {
  std::uint32_t type = kRegNone;
  std::vector<std::uint8_t> data;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // RegOpenKeyExW.
  virtual std::uint32_t OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) = 0;
  // RegCreateKeyExW without class, options or security attributes.
  virtual std::uint32_t CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) = 0;
  virtual std::uint32_t CloseKey(RegKey key) = 0;
  // RegEnumKeyExW with a name buffer of nameChars characters, terminator included: a longer name
  // answers ERROR_MORE_DATA.
  virtual std::uint32_t EnumKey(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) = 0;
  // RegEnumValueW for the name only, with a name buffer of nameChars characters, terminator
  // included: a longer name answers ERROR_MORE_DATA.
  virtual std::uint32_t EnumValueName(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) = 0;
  // RegQueryValueExW with a data buffer of maxBytes: a larger value answers ERROR_MORE_DATA.
  virtual std::uint32_t QueryValue(RegKey key, const std::wstring& name, std::uint32_t maxBytes, RegValue* value) = 0;
  // RegSetValueExW.
  virtual std::uint32_t SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                 const std::vector<std::uint8_t>& data) = 0;
  // RegDeleteValueW.
  virtual std::uint32_t DeleteValue(RegKey key, const std::wstring& name) = 0;
  // SHDeleteKeyW: the key with all its subkeys and values.
  virtual std::uint32_t DeleteTree(RegKey parent, const std::wstring& subKey) = 0;
  // SHSetValueW: creates the key when it is missing, then sets the value.
  virtual std::uint32_t SHSetValue(RegKey parent, const std::wstring& subKey, const std::wstring& name,
                                   std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;
};

// Registry data of a string: UTF-16LE units with the terminator, as REG_SZ is written.
std::vector<std::uint8_t> RegStringData(const std::wstring& text);
// The string in registry data: the UTF-16LE units up to the first terminator or the end.
std::wstring RegDataString(const std::vector<std::uint8_t>& data);
// Registry data of a DWORD: 4 bytes, little-endian.
std::vector<std::uint8_t> RegDwordData(std::uint32_t value);
// The DWORD in registry data: its first 4 bytes, little-endian; fewer bytes are zero-extended.
std::uint32_t RegDataDword(const std::vector<std::uint8_t>& data);
// Registry data of a REG_MULTI_SZ list: each string with its terminator, then one more zero unit.
std::vector<std::uint8_t> RegMultiStringData(const std::vector<std::wstring>& texts);
// The strings of REG_MULTI_SZ data, up to the first empty string or the end of the data.
std::vector<std::wstring> RegDataMultiString(const std::vector<std::uint8_t>& data);

}  // namespace os
