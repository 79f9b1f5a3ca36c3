// Code pages: the kernel's conversions between 8-bit text and wide text, and the machine's ANSI
// code page.
#pragma once

#include <cstdint>

#include "os/types.h"

namespace os {

constexpr std::uint32_t kCodePageAnsi = 0;  // CP_ACP: the machine's ANSI code page
constexpr std::uint32_t kCodePageUtf8 = 65001;
constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;

// Counts of wide characters are wchar_t elements of the build: UTF-16 units on Windows. Each
// call leaves the thread's last error as the kernel does.
class Text {
 public:
  virtual ~Text() = default;
  // MultiByteToWideChar with flags 0: invalid input becomes the replacement character. length -1
  // converts up to and including the terminator. A capacity of 0 asks for the needed count.
  // Returns the count written (or needed), or 0 on failure (kErrorInvalidParameter,
  // kErrorInsufficientBuffer, kErrorNoUnicodeTranslation).
  virtual int MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                                  int capacity) = 0;
  // WideCharToMultiByte with flags 0 and no default character of the caller's: what the code
  // page cannot hold becomes the code page's own default character. Same counting as above.
  virtual int WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                                  int capacity) = 0;
  // GetACP.
  virtual std::uint32_t GetACP() = 0;
};

}  // namespace os
