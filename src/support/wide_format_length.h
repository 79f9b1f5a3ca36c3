// Internal: the length of a wide format's result, for telling truncation from a formatting error
// where the C library's vswprintf reports both alike. -1 when the format fails.
#pragma once

#include <cstdarg>

namespace QV {

int WideFormatLength(const wchar_t* format, va_list args);

}  // namespace QV
