// mingw-w64's vswprintf follows C99: with no buffer it returns the length the result needs.
#include <cwchar>

#include "support/wide_format_length.h"

namespace QV {

int WideFormatLength(const wchar_t* format, va_list args) { return std::vswprintf(nullptr, 0, format, args); }

}  // namespace QV
