/*
 * Declares Win32Text, the final Windows implementation of the Text interface, whose bodies forward
 * to the Win32 and MLang calls.
 */
#pragma once

#include "os/text.h"

namespace os {
namespace win32 {

class Win32Text final : public Text {
 public:
  int MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                          int capacity) override;
  int WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                          int capacity) override;
  std::uint32_t GetACP() override;
  void MapLetterCase(LetterCase to, wchar_t* text, std::size_t length) override;
  // multiLanguage2 and the multiLanguage3 below are COM objects the caller created; these methods
  // neither create nor release them.
  std::int32_t DetectInputCodepage(ComObject multiLanguage2, std::uint32_t flags, std::uint32_t preferredCodePage,
                                   const char* bytes, int length, int capacity,
                                   std::vector<std::uint32_t>* codePages) override;
  std::int32_t DetectOutboundCodePage(ComObject multiLanguage3, std::uint32_t flags, const wchar_t* text, int length,
                                      int capacity, std::vector<std::uint32_t>* codePages) override;
};

}  // namespace win32
}  // namespace os
