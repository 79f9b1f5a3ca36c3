// UTF-8, UTF-16 and wide text for the tool (Linux: wchar_t holds a code point).
#pragma once

#include <string>

namespace linkmend_sim {

// UTF-8 through the one converter, os/utf8_codec.h: each malformed part becomes U+FFFD.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);
// UTF-16 code units as bytes, without a byte-order mark.
std::string Utf16Bytes(const std::wstring& text, bool bigEndian);
// Text of UTF-16 bytes (an odd last byte is dropped).
std::wstring FromUtf16Bytes(const std::string& bytes, bool bigEndian);

}  // namespace linkmend_sim
