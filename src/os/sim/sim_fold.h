// Small helpers of the simulated machine: Windows' ASCII-only case folding of names, and lengths
// in UTF-16 units, the unit Windows counts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {
namespace sim {

inline wchar_t FoldChar(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

inline void FoldNameInPlace(std::wstring* name) {
  for (wchar_t& c : *name) c = FoldChar(c);
}

inline std::wstring FoldName(const std::wstring& name) {
  std::wstring folded = name;
  FoldNameInPlace(&folded);
  return folded;
}

// Whether two names are the same once folded, without folding copies of them.
inline bool SameFoldedName(const std::wstring& left, const std::wstring& right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (FoldChar(left[i]) != FoldChar(right[i])) return false;
  }
  return true;
}

inline std::size_t Utf16Length(const std::wstring& text) {
  std::size_t units = 0;
  for (wchar_t c : text) units += static_cast<std::uint32_t>(c) > 0xFFFFu ? 2 : 1;
  return units;
}

}  // namespace sim
}  // namespace os
