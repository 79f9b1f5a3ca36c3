#include "os/win32/win32_text.h"

#include "os/win32/windows_api.h"

namespace os {
namespace win32 {

int Win32Text::MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                                   int capacity) {
  return ::MultiByteToWideChar(codePage, 0, bytes, length, out, capacity);
}

int Win32Text::WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                                   int capacity) {
  return ::WideCharToMultiByte(codePage, 0, text, length, out, capacity, nullptr, nullptr);
}

std::uint32_t Win32Text::GetACP() { return ::GetACP(); }

}  // namespace win32
}  // namespace os
