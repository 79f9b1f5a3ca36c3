// Operating system independent code only: the registry key owner over the seam.
#include "os/registry_key.h"

#include "os/machine.h"

namespace os {

// Passes the owner's slot through key_.receive(). The tests below show that a key held before is
// closed, even when this open fails.
std::uint32_t RegistryKey::Open(RegKey parent, const std::wstring& subKey, std::uint32_t access) {
  return CurrentMachine().registry().OpenKey(parent, subKey, access, key_.receive());
}

std::uint32_t RegistryKey::ReadValue(const std::wstring& name, std::uint32_t maxBytes, RegValue* value) const {
  return CurrentMachine().registry().QueryValue(key_.get(), name, maxBytes, value);
}

std::uint32_t RegistryKey::ReadValueDW(const std::wstring& name, std::uint32_t* value) const {
  RegValue stored;
  // A buffer of 4 bytes, so a longer value answers ERROR_MORE_DATA. The value's type is not
  // checked: a 1-byte REG_BINARY reads as a zero-extended number.
  const std::uint32_t result = ReadValue(name, 4, &stored);
  if (result == kErrorSuccess) *value = RegDataDword(stored.data);
  return result;
}

std::uint32_t RegistryKey::ReadString(const std::wstring& name, std::uint32_t maxBytes, std::wstring* text) const {
  RegValue stored;
  const std::uint32_t result = ReadValue(name, maxBytes, &stored);
  if (result != kErrorSuccess) return result;
  // The type is checked only after a successful read, so a non-string value too long for maxBytes
  // still reports the read's own error.
  if (stored.type != kRegSz && stored.type != kRegExpandSz) return kErrorUnsupportedType;
  *text = RegDataString(stored.data);
  return kErrorSuccess;
}

std::uint32_t RegistryKey::WriteValue(const std::wstring& name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) {
  return CurrentMachine().registry().SetValue(key_.get(), name, type, data);
}

std::uint32_t RegistryKey::DeleteValue(const std::wstring& name) {
  return CurrentMachine().registry().DeleteValue(key_.get(), name);
}

// Reads index 0 at once, so Valid() and Result() hold meaning right after construction.
RegistrySubkeyIterator::RegistrySubkeyIterator(const RegistryKey& key, std::uint32_t nameChars)
    : key_(key.Handle()), nameChars_(nameChars) {
  Read();
}

RegistrySubkeyIterator& RegistrySubkeyIterator::operator++() {
  // Once the walk has ended, stepping does nothing and Result() keeps the error that ended it.
  if (Valid()) {
    ++index_;
    Read();
  }
  return *this;
}

void RegistrySubkeyIterator::Read() {
  Registry& registry = CurrentMachine().registry();
  for (;; ++index_) {
    std::wstring name;
    result_ = registry.EnumKey(key_, index_, nameChars_, &name);
    // The name does not fit nameChars, so the next index is tried. With nameChars 5 over "0000"
    // and "0001-long-name", index 1 answers ERROR_MORE_DATA and the walk moves on to index 2.
    if (result_ == kErrorMoreData) continue;
    // Only a success replaces name_; when the walk ends, name_ keeps the last name it gave.
    if (result_ == kErrorSuccess) name_ = std::move(name);
    return;
  }
}

}  // namespace os
