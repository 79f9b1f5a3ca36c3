// Small helpers of the simulated machine: Windows' ASCII-only case folding of names, and lengths
// in UTF-16 units, the unit Windows counts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {
namespace sim {

inline std::wstring FoldName(const std::wstring& name) {
  std::wstring folded = name;
  for (wchar_t& c : folded) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return folded;
}

inline std::size_t Utf16Length(const std::wstring& text) {
  std::size_t units = 0;
  for (wchar_t c : text) units += static_cast<std::uint32_t>(c) > 0xFFFFu ? 2 : 1;
  return units;
}

}  // namespace sim
}  // namespace os
