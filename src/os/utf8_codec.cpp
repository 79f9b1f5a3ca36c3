// Operating system independent code only: UTF-8 decoding and encoding.
#include "os/utf8_codec.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace os {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr bool kUtf16Wide = sizeof(wchar_t) == 2;

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

void PutWide(char32_t code, std::wstring* text) {
  if (kUtf16Wide && code >= 0x10000) {
    text->push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
    text->push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  } else {
    text->push_back(static_cast<wchar_t>(code));
  }
}

void PutUtf8(char32_t code, std::string* utf8) {
  if (code < 0x80) {
    utf8->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    utf8->push_back(static_cast<char>(0xC0 | (code >> 6)));
    utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    utf8->push_back(static_cast<char>(0xE0 | (code >> 12)));
    utf8->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    utf8->push_back(static_cast<char>(0xF0 | (code >> 18)));
    utf8->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    utf8->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::wstring DecodeUtf8(const std::string& utf8) {
  std::wstring text;
  text.reserve(utf8.size());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i++]);
    if (lead < 0x80) {
      text.push_back(static_cast<wchar_t>(lead));
      continue;
    }
    // The length of the sequence a lead byte opens, and the range its second byte must be in
    // (narrower than 80..BF where that keeps out overlong forms, surrogates and values above
    // U+10FFFF).
    int extra = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      PutWide(kReplacement, &text);
      continue;
    }
    bool complete = true;
    for (int k = 0; k < extra; ++k) {
      const unsigned char next = i < size ? static_cast<unsigned char>(utf8[i]) : 0;
      const bool fits = i < size && (k == 0 ? next >= low && next <= high : (next & 0xC0) == 0x80);
      if (!fits) {
        // The bytes so far are one ill-formed part; the byte that broke it starts afresh.
        complete = false;
        break;
      }
      code = (code << 6) | (next & 0x3F);
      ++i;
    }
    PutWide(complete ? code : kReplacement, &text);
  }
  return text;
}

std::string EncodeUtf8(const std::wstring& text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    // A high surrogate and a low one are the pair's character, as on Windows, also where
    // wchar_t has 32 bits and text was put together from UTF-16 units.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      const char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (IsSurrogate(code) || code > 0x10FFFF) code = kReplacement;
    PutUtf8(code, &utf8);
  }
  return utf8;
}

}  // namespace os
