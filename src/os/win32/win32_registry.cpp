/*
 * Maps the Registry interface onto the Win32 registry calls and two shlwapi helpers, casting each
 * RegKey to an HKEY and returning each LSTATUS as an unsigned code. The enumerate and query calls
 * size their buffers from the caller's character or byte limit plus one zeroed slot, and they
 * write outputs only on ERROR_SUCCESS. Keys returned by OpenKey and CreateKey are closed with
 * CloseKey.
 */
#include "os/win32/win32_registry.h"

#include "os/win32/windows_api.h"

#include <shlwapi.h>

#undef SHSetValue

namespace os {
namespace win32 {
namespace {

HKEY Key(RegKey key) { return static_cast<HKEY>(key); }

// An empty vector becomes a null pointer with size 0, so an empty value never depends on what
// data() returns for empty storage.
const BYTE* DataOrNull(const std::vector<std::uint8_t>& data) { return data.empty() ? nullptr : data.data(); }

}  // namespace

std::uint32_t Win32Registry::OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey* key) {
  HKEY opened = nullptr;
  const LSTATUS result = ::RegOpenKeyExW(Key(parent), subKey.c_str(), 0, access, &opened);
  if (result == ERROR_SUCCESS) *key = opened;
  return static_cast<std::uint32_t>(result);
}

// Opens the key if it exists and creates it otherwise; the disposition is not requested, so
// callers cannot tell which happened.
std::uint32_t Win32Registry::CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                       RegKey* key) {
  HKEY created = nullptr;
  const LSTATUS result = ::RegCreateKeyExW(Key(parent), subKey.c_str(), 0, nullptr, 0, access, nullptr, &created,
                                           nullptr);
  if (result == ERROR_SUCCESS) *key = created;
  return static_cast<std::uint32_t>(result);
}

std::uint32_t Win32Registry::CloseKey(RegKey key) { return static_cast<std::uint32_t>(::RegCloseKey(Key(key))); }

// nameChars counts characters without the terminator; index runs from 0 until ERROR_NO_MORE_ITEMS,
// and a name longer than nameChars gives ERROR_MORE_DATA with name untouched.
std::uint32_t Win32Registry::EnumKey(RegKey key, std::uint32_t index, std::uint32_t nameChars, std::wstring* name) {
  std::wstring buffer(nameChars + 1, L'\0');
  DWORD length = nameChars;
  const LSTATUS result = ::RegEnumKeyExW(Key(key), index, &buffer[0], &length, nullptr, nullptr, nullptr, nullptr);
  if (result == ERROR_SUCCESS) name->assign(buffer.c_str(), length);
  return static_cast<std::uint32_t>(result);
}

std::uint32_t Win32Registry::EnumValueName(RegKey key, std::uint32_t index, std::uint32_t nameChars,
                                           std::wstring* name) {
  std::wstring buffer(nameChars + 1, L'\0');
  DWORD length = nameChars;
  const LSTATUS result = ::RegEnumValueW(Key(key), index, &buffer[0], &length, nullptr, nullptr, nullptr, nullptr);
  if (result == ERROR_SUCCESS) name->assign(buffer.c_str(), length);
  return static_cast<std::uint32_t>(result);
}

std::uint32_t Win32Registry::QueryValue(RegKey key, const std::wstring& name, std::uint32_t maxBytes,
                                        RegValue* value) {
  // Windows is told maxBytes, and the extra byte only stays zero; a REG_SZ stored as "ab" with its
  // terminator comes back as 6 bytes.
  std::vector<std::uint8_t> buffer(maxBytes + 1, 0);
  DWORD type = REG_NONE;
  DWORD size = maxBytes;
  const LSTATUS result = ::RegQueryValueExW(Key(key), name.c_str(), nullptr, &type, buffer.data(), &size);
  if (result == ERROR_SUCCESS) {
    value->type = type;
    value->data.assign(buffer.begin(), buffer.begin() + size);
  }
  return static_cast<std::uint32_t>(result);
}

std::uint32_t Win32Registry::SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) {
  return static_cast<std::uint32_t>(
      ::RegSetValueExW(Key(key), name.c_str(), 0, type, DataOrNull(data), static_cast<DWORD>(data.size())));
}

std::uint32_t Win32Registry::DeleteValue(RegKey key, const std::wstring& name) {
  return static_cast<std::uint32_t>(::RegDeleteValueW(Key(key), name.c_str()));
}

// SHDeleteKeyW removes the subkey together with all of its descendants, not just an empty key.
std::uint32_t Win32Registry::DeleteTree(RegKey parent, const std::wstring& subKey) {
  return static_cast<std::uint32_t>(::SHDeleteKeyW(Key(parent), subKey.c_str()));
}

// The SHSetValue macro is undefined above so this member keeps its name; SHSetValueW creates the
// subkey when it is missing and sets the value in one call.
std::uint32_t Win32Registry::SHSetValue(RegKey parent, const std::wstring& subKey, const std::wstring& name,
                                        std::uint32_t type, const std::vector<std::uint8_t>& data) {
  return static_cast<std::uint32_t>(::SHSetValueW(Key(parent), subKey.c_str(), name.c_str(), type, DataOrNull(data),
                                                  static_cast<DWORD>(data.size())));
}

}  // namespace win32
}  // namespace os
