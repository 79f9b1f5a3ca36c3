// UTF-16 text of the system to UTF-8 for the program's output and the logger's configuration.
#pragma once

#include <string>

namespace linkmend_host {

std::string Utf8FromWide(const std::wstring& text);

}  // namespace linkmend_host
