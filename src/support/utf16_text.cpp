/*
 * Converts between std::wstring and UTF-16 code units, and between code units and bytes of a
 * chosen byte order. With a 2-byte wchar_t every unit passes through unchanged. With a 4-byte
 * wchar_t, code points above U+FFFF are split into surrogate pairs and joined back from them.
 */
#include "support/utf16_text.h"

#include <cstdint>

namespace QV {

std::u16string ToUtf16Units(const std::wstring& text) {
  std::u16string units;
  units.reserve(text.size());
  for (wchar_t c : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    if (sizeof(wchar_t) == 2 || code <= 0xFFFF) {
      units.push_back(static_cast<char16_t>(code));
    } else if (code <= 0x10FFFF) {
      // For U+1F600, subtracting 0x10000 leaves 0xF600, giving the high unit 0xD83D and the low
      // unit 0xDE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      // Values beyond U+10FFFF become the replacement character.
      units.push_back(u'\xFFFD');
    }
  }
  return units;
}

std::wstring FromUtf16Units(const char16_t* units, std::size_t count) {
  std::wstring text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = units[i];
    if (sizeof(wchar_t) != 2 && unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      // Skips the low half just consumed into the joined code point.
      ++i;
    } else {
      text.push_back(static_cast<wchar_t>(unit));
    }
  }
  return text;
}

std::size_t Utf16Length(const std::wstring& text) {
  if (sizeof(wchar_t) == 2) return text.size();
  std::size_t length = 0;
  // Counts two units exactly where ToUtf16Units emits a pair, and one everywhere else.
  for (wchar_t c : text) length += static_cast<std::uint32_t>(c) > 0xFFFF && static_cast<std::uint32_t>(c) <= 0x10FFFF ? 2 : 1;
  return length;
}

std::u16string BytesToUtf16Units(const char* bytes, std::size_t count, bool bigEndian) {
  std::u16string units;
  units.reserve(count / 2);
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    // Bytes 0x12 0x34 read as 0x1234 big-endian and as 0x3412 little-endian.
    units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  return units;
}

std::string Utf16UnitsToBytes(const std::u16string& units, bool bigEndian) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

}  // namespace QV
