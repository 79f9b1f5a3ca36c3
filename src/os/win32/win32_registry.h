/*
 * Declares the Windows Registry backend, whose calls each return the Windows status code and write
 * their output only on success.
 */
#pragma once

#include "os/registry.h"

namespace os {
namespace win32 {

// Final and stateless; callers pair each OpenKey or CreateKey with CloseKey.
class Win32Registry final : public Registry {
 public:
  std::uint32_t OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) override;
  std::uint32_t CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) override;
  std::uint32_t CloseKey(RegKey key) override;
  // nameChars bounds the name in characters, terminator excluded; iterate index from 0.
  std::uint32_t EnumValueName(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) override;
  std::uint32_t EnumKey(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) override;
  std::uint32_t QueryValue(RegKey key, const std::wstring& name, std::uint32_t maxBytes, RegValue* value) override;
  std::uint32_t SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                         const std::vector<std::uint8_t>& data) override;
  std::uint32_t DeleteValue(RegKey key, const std::wstring& name) override;
  std::uint32_t DeleteTree(RegKey parent, const std::wstring& subKey) override;
  // Unlike SetValue, this call takes a parent and a subkey path and needs no open key.
  std::uint32_t SHSetValue(RegKey parent, const std::wstring& subKey, const std::wstring& name, std::uint32_t type,
                           const std::vector<std::uint8_t>& data) override;
};

}  // namespace win32
}  // namespace os
