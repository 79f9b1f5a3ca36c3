// One move-only owner for every kind of OS handle; a traits struct per close function says what
// "none" is and how to close. Closing keeps the caller's last error.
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

  void reset(Value value = Traits::None()) {
    if (valid()) {
      Sync& sync = CurrentMachine().sync();
      const std::uint32_t error = sync.GetLastError();
      Traits::Close(value_);
      sync.SetLastError(error);
    }
    value_ = value;
  }

 private:
  Value value_;
};

// Kernel handles closed with CloseHandle whose "none" is null (threads from _beginthreadex,
// mutexes, events).
struct KernelHandleTraits {
  using Value = Handle;
  static Value None() { return nullptr; }
  static bool IsNone(Value value) { return value == nullptr || value == InvalidHandle(); }
  static void Close(Value value) { CurrentMachine().sync().CloseHandle(value); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

}  // namespace os

namespace os {

// WinHTTP handles, closed with WinHttpCloseHandle.
struct WebHandleTraits {
  using Value = WebHandle;
  static Value None() { return nullptr; }
  static bool IsNone(Value value) { return value == nullptr; }
  static void Close(Value value) { CurrentMachine().web().CloseHandle(value); }
};

using UniqueWebHandle = UniqueHandle<WebHandleTraits>;

}  // namespace os

namespace os {

// File handles from CreateFileW, closed with CloseHandle; "none" is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  using Value = Handle;
  static Value None() { return InvalidHandle(); }
  static bool IsNone(Value value) { return value == nullptr || value == InvalidHandle(); }
  static void Close(Value value) { CurrentMachine().files().CloseHandle(value); }
};

using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

// Directory searches from FindFirstFileW, closed with FindClose.
struct FindHandleTraits {
  using Value = Handle;
  static Value None() { return InvalidHandle(); }
  static bool IsNone(Value value) { return value == nullptr || value == InvalidHandle(); }
  static void Close(Value value) { CurrentMachine().files().FindClose(value); }
};

using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

}  // namespace os
