// Owners for the registry keys, device handles and router-configuration handles of the seam.
#pragma once

#include "os/machine.h"
#include "os/unique_handle.h"

namespace os {

// Registry keys, closed with RegCloseKey.
struct RegKeyTraits {
  using Value = RegKey;
  static Value None() { return nullptr; }
  static bool IsNone(Value value) { return value == nullptr; }
  static void Close(Value value) { CurrentMachine().registry().CloseKey(value); }
};
using UniqueRegKey = UniqueHandle<RegKeyTraits>;

// An adapter's device opened with CreateFileW, closed with CloseHandle.
struct DeviceHandleTraits {
  using Value = Handle;
  static Value None() { return InvalidHandle(); }
  static bool IsNone(Value value) { return value == nullptr || value == InvalidHandle(); }
  static void Close(Value value) { CurrentMachine().network().CloseDevice(value); }
};
using UniqueDeviceHandle = UniqueHandle<DeviceHandleTraits>;

// A router-configuration server handle, released with MprConfigServerDisconnect.
struct RouterConfigTraits {
  using Value = Handle;
  static Value None() { return nullptr; }
  static bool IsNone(Value value) { return value == nullptr; }
  static void Close(Value value) { CurrentMachine().network().MprConfigServerDisconnect(value); }
};
using UniqueRouterConfig = UniqueHandle<RouterConfigTraits>;

}  // namespace os
