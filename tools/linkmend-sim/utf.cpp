/*
 * Converts between wide text and UTF-8 through os/utf8_codec.h, and between wide text and UTF-16
 * bytes in either byte order. The UTF-16 pair mirror each other: code points from U+10000 become
 * surrogate pairs, and decoding joins valid pairs back, putting U+FFFD for any unpaired surrogate.
 */
#include "utf.h"

#include <cstdint>

#include "os/utf8_codec.h"

namespace linkmend_sim {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::wstring Widen(const std::string& utf8) { return os::DecodeUtf8(utf8); }

std::string Narrow(const std::wstring& text) { return os::EncodeUtf8(text); }

std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
  std::string bytes;
  auto put = [&](std::uint32_t unit) {
    const char high = static_cast<char>((unit >> 8) & 0xFF);
    const char low = static_cast<char>(unit & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  };
  for (wchar_t c : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    if (code >= 0x10000) {
      // Splits the point into two ten-bit halves, for example U+1F600 gives 0xF600, so 0xD83D then
      // 0xDE00.
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
  }
  return bytes;
}

std::wstring FromUtf16Bytes(const std::string& bytes, bool bigEndian) {
  std::wstring text;
  auto unit = [&](std::size_t i) {
    const std::uint32_t a = static_cast<unsigned char>(bytes[i]);
    const std::uint32_t b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t first = unit(i);
    // A high surrogate needs two more bytes to pair, and i + 3 < size checks they exist.
    if (first >= 0xD800 && first < 0xDC00 && i + 3 < bytes.size()) {
      const std::uint32_t second = unit(i + 2);
      if (second >= 0xDC00 && second < 0xE000) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00)));
        // Together with the loop's own step, this skips both units.
        i += 2;
        continue;
      }
    }
    text.push_back(static_cast<wchar_t>(first >= 0xD800 && first < 0xE000 ? kReplacement : first));
  }
  return text;
}

}  // namespace linkmend_sim
