// Wide text as UTF-16 code units and bytes, whatever the build's wchar_t: Windows' wide text is
// UTF-16, Linux's is UTF-32.
#pragma once

#include <cstddef>
#include <string>

namespace QV {

std::u16string ToUtf16Units(const std::wstring& text);
// Surrogate pairs join; a lone surrogate stays as it is.
std::wstring FromUtf16Units(const char16_t* units, std::size_t count);
// The number of UTF-16 units of text.
std::size_t Utf16Length(const std::wstring& text);

// Bytes read as UTF-16 units of one byte order (a last odd byte is left out), and back.
std::u16string BytesToUtf16Units(const char* bytes, std::size_t count, bool bigEndian);
std::string Utf16UnitsToBytes(const std::u16string& units, bool bigEndian);

}  // namespace QV
