// UTF-16 text of the system to UTF-8 for the program's output and the logger's configuration,
// through the portable converter below the module's layers (os/utf8_codec.h): a lone surrogate
// becomes U+FFFD, as WideCharToMultiByte makes it.
#pragma once

#include <string>

namespace linkmend_host {

std::string Utf8FromWide(const std::wstring& text);

}  // namespace linkmend_host
