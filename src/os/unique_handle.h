// One move-only owner for every kind of OS handle, and every traits struct the seam's handles
// need: each says what "none" is and how to close. Closing keeps the caller's last error. A new
// kind of handle gets its traits and its alias here.
#pragma once

#include <utility>

#include "os/machine.h"

namespace os {

template <class Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() : value_(Traits::None()) {}
  explicit UniqueHandle(Value value) : value_(value) {}
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Value get() const { return value_; }
  bool valid() const { return !Traits::IsNone(value_); }
  explicit operator bool() const { return valid(); }

  Value release() {
    Value value = value_;
    value_ = Traits::None();
    return value;
  }

  // Closes what is held and takes value. Handing back the value already held is refused: closing
  // it would leave the owner with a closed handle.
  void reset(Value value = Traits::None()) {
    if (value == value_) return;
    if (valid()) {
      Sync& sync = CurrentMachine().sync();
      const std::uint32_t error = sync.GetLastError();
      Traits::Close(value_);
      sync.SetLastError(error);
    }
    value_ = value;
  }

  // Stands in for a raw out-parameter for the length of one call and hands what the call left
  // there to the owner, which closes what it held before:
  //   registry.OpenKey(parent, name, access, key.receive());
  // The out-parameter starts as "none", so a call that leaves it untouched leaves the owner empty.
  class Receiver {
   public:
    explicit Receiver(UniqueHandle& owner) : owner_(owner) {}
    ~Receiver() { owner_.reset(value_); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    operator Value*() { return &value_; }

   private:
    UniqueHandle& owner_;
    Value value_ = Traits::None();
  };
  Receiver receive() { return Receiver(*this); }

 private:
  Value value_;
};

// What "none" is for a kind of handle: null only, or either null or INVALID_HANDLE_VALUE with
// one of them as the empty owner's value.
template <class V>
struct NullIsNone {
  using Value = V;
  static Value None() { return nullptr; }
  static bool IsNone(Value value) { return value == nullptr; }
};
template <Handle (*kEmpty)()>
struct NullOrInvalidIsNone {
  using Value = Handle;
  static Value None() { return kEmpty(); }
  static bool IsNone(Value value) { return value == nullptr || value == InvalidHandle(); }
};
inline Handle NullHandle() { return nullptr; }

// Kernel handles closed with CloseHandle whose "none" is null (threads from _beginthreadex,
// mutexes, events).
struct KernelHandleTraits : NullOrInvalidIsNone<NullHandle> {
  static void Close(Value value) { CurrentMachine().sync().CloseHandle(value); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

}  // namespace os

namespace os {

// WinHTTP handles, closed with WinHttpCloseHandle.
struct WebHandleTraits : NullIsNone<WebHandle> {
  static void Close(Value value) { CurrentMachine().web().CloseHandle(value); }
};

using UniqueWebHandle = UniqueHandle<WebHandleTraits>;

}  // namespace os

namespace os {

// File handles from CreateFileW, closed with CloseHandle; "none" is INVALID_HANDLE_VALUE.
struct FileHandleTraits : NullOrInvalidIsNone<InvalidHandle> {
  static void Close(Value value) { CurrentMachine().files().CloseHandle(value); }
};

using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

// Directory searches from FindFirstFileW, closed with FindClose.
struct FindHandleTraits : NullOrInvalidIsNone<InvalidHandle> {
  static void Close(Value value) { CurrentMachine().files().FindClose(value); }
};

using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

// Registry keys, closed with RegCloseKey.
struct RegKeyTraits : NullIsNone<RegKey> {
  static void Close(Value value) { CurrentMachine().registry().CloseKey(value); }
};
using UniqueRegKey = UniqueHandle<RegKeyTraits>;

// Service control manager and service handles, closed with CloseServiceHandle.
struct ServiceHandleTraits : NullIsNone<ServiceHandle> {
  static void Close(Value value) { CurrentMachine().services().CloseServiceHandle(value); }
};
using UniqueServiceHandle = UniqueHandle<ServiceHandleTraits>;

// An adapter's device opened with CreateFileW, closed with CloseHandle.
struct DeviceHandleTraits : NullOrInvalidIsNone<InvalidHandle> {
  static void Close(Value value) { CurrentMachine().network().CloseDevice(value); }
};
using UniqueDeviceHandle = UniqueHandle<DeviceHandleTraits>;

// A router-configuration server handle, released with MprConfigServerDisconnect.
struct RouterConfigTraits : NullIsNone<Handle> {
  static void Close(Value value) { CurrentMachine().network().MprConfigServerDisconnect(value); }
};
using UniqueRouterConfig = UniqueHandle<RouterConfigTraits>;

// An interface pointer of a COM object, released with IUnknown::Release.
struct ComObjectTraits : NullIsNone<ComObject> {
  static void Close(Value value) { CurrentMachine().com().ReleaseObject(value); }
};
using UniqueComObject = UniqueHandle<ComObjectTraits>;

}  // namespace os
