// Code pages: the kernel's conversions between 8-bit text and wide text, and the machine's ANSI
// code page.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vector>

#include "os/system.h"
#include "os/types.h"

namespace os {

constexpr std::uint32_t kCodePageAnsi = 0;  // CP_ACP: the machine's ANSI code page
constexpr std::uint32_t kCodePageUtf8 = 65001;
constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;

enum class LetterCase { kUpper, kLower };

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
  // LCMapStringW with LCMAP_UPPERCASE or LCMAP_LOWERCASE for the invariant locale, in place:
  // Unicode's simple case mapping of every letter, one character to one, by the system's own
  // table and whatever the user's locale.
  virtual void MapLetterCase(LetterCase to, wchar_t* text, std::size_t length) = 0;

  // MLang's code-page detection on an object the caller created (System::CallCoCreateInstance)
  // and queried for the interface named. Each returns an HRESULT and, on S_OK or S_FALSE, the
  // code pages reported, at most capacity of them, in the reported order; codePages is untouched
  // otherwise.
  // IMultiLanguage2::DetectInputCodepage(flags, preferredCodePage, bytes, length, scores).
  virtual std::int32_t DetectInputCodepage(ComObject multiLanguage2, std::uint32_t flags,
                                           std::uint32_t preferredCodePage, const char* bytes, int length,
                                           int capacity, std::vector<std::uint32_t>* codePages) = 0;
  // IMultiLanguage3::DetectOutboundCodePage(flags, text, length, no preferred code pages).
  virtual std::int32_t DetectOutboundCodePage(ComObject multiLanguage3, std::uint32_t flags, const wchar_t* text,
                                              int length, int capacity, std::vector<std::uint32_t>* codePages) = 0;
};

// MLang's class and interfaces.
constexpr Guid kClsidCMultiLanguage = {0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
constexpr Guid kIidIMultiLanguage = {0x275C23E1, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
constexpr Guid kIidIMultiLanguage2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};
constexpr Guid kIidIMultiLanguage3 = {0x4E5868AB, 0xB157, 0x4623, {0x9A, 0xCC, 0x6A, 0x1D, 0x9C, 0xAE, 0xBE, 0x04}};
constexpr std::uint32_t kMlDetectValid = 4;  // MLDETECTF_VALID

}  // namespace os
