// glibc's vswprintf gives -1 for a result that does not fit as for an error; formatting into a
// memory stream tells them apart.
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "support/wide_format_length.h"

namespace QV {

int WideFormatLength(const wchar_t* format, va_list args) {
  wchar_t* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_wmemstream(&text, &size);
  if (stream == nullptr) return -1;
  const int length = std::vfwprintf(stream, format, args);
  std::fclose(stream);
  std::free(text);
  return length;
}

}  // namespace QV
