/*
 * Decides whether an adapter name may be passed to netsh: a quote, backslash or control character
 * rules it out.
 */
#include "items/netsh_name.h"

#include <cstdint>

namespace QV {

const wchar_t* const kUnsafeNetshNameText = L"FriendlyName含有不可用于netsh的字符，跳过netsh\r\n";

bool IsSafeNetshName(const std::wstring& name) {
  for (wchar_t c : name) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    // The control characters are C0 below 0x20, DEL at 0x7F and C1 from 0x80 to 0x9F.
    if (c == L'"' || c == L'\\' || code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return false;
  }
  return true;
}

}  // namespace QV
