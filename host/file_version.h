// The file version a binary's version resource gives.
#pragma once

#include <string>

namespace linkmend_host {

// "1.0.0.0" from the file's fixed version information; "unknown" when the file has no version
// resource or cannot be read.
std::string FileVersionText(const std::wstring& path);

}  // namespace linkmend_host
