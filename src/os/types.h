// Portable spellings of the Win32 values the OS seam speaks. Same numbers as Windows; the names
// carry a k prefix so they never collide with <windows.h> macros in the native backend.
#pragma once

#include <cstdint>

namespace os {

// An OS object handle as Windows hands it out. Null and all-bits-set both mean "none" depending
// on the call, exactly as in Win32.
using Handle = void*;
inline Handle InvalidHandle() { return reinterpret_cast<Handle>(~static_cast<std::uintptr_t>(0)); }

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// WaitForSingleObject results.
constexpr std::uint32_t kWaitObject0 = 0x00000000u;
constexpr std::uint32_t kWaitAbandoned = 0x00000080u;
constexpr std::uint32_t kWaitTimeout = 0x00000102u;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;

// ResumeThread's failure value.
constexpr std::uint32_t kResumeFailed = 0xFFFFFFFFu;

// Error codes (GetLastError).
constexpr std::uint32_t kErrorSuccess = 0;
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kErrorNotOwner = 288;

}  // namespace os
