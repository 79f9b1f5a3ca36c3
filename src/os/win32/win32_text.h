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
};

}  // namespace win32
}  // namespace os
