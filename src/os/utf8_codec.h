// UTF-8 to wide text and back, without the operating system: the one converter of the programs,
// the simulated machine and the tools (the module's own conversions go through the code-page calls
// of the text part). Wide text is UTF-16 where wchar_t has 16 bits and UTF-32 where it has 32.
// Input is validated: each maximal ill-formed part of a UTF-8 text (a stray or missing
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF) becomes one U+FFFD,
// as the system's own UTF-8 conversion does. In wide text a high and a low surrogate in a row are
// the pair's character on every build; a lone surrogate or a value beyond U+10FFFF becomes U+FFFD.
#pragma once

#include <string>

namespace os {

std::wstring DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::wstring& text);

}  // namespace os
