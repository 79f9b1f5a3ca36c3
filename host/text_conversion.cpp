/*
 * Converts UTF-16 to UTF-8 by delegating to the module's os::EncodeUtf8.
 */
#include "text_conversion.h"

#include "os/utf8_codec.h"

namespace linkmend_host {

std::string Utf8FromWide(const std::wstring& text) { return os::EncodeUtf8(text); }

}  // namespace linkmend_host
