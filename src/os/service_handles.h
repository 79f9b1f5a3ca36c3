// The owner of service control manager handles, closed with CloseServiceHandle.
#pragma once

#include "os/machine.h"
#include "os/unique_handle.h"

namespace os {

struct ServiceHandleTraits {
  using Value = ServiceHandle;
  static Value None() { return nullptr; }
  static bool IsNone(Value value) { return value == nullptr; }
  static void Close(Value value) { CurrentMachine().services().CloseServiceHandle(value); }
};
using UniqueServiceHandle = UniqueHandle<ServiceHandleTraits>;

}  // namespace os
