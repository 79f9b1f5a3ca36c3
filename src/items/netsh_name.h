// Connection names on netsh's command line. A friendly name is outside input: it is placed
// between double quotes, so a name holding a double quote, a backslash or a control character
// could end the quoting or change how netsh splits its arguments, and is never passed.
#pragma once

#include <string>

namespace QV {

// True when name can stand between double quotes in a netsh parameter text.
bool IsSafeNetshName(const std::wstring& name);

// The text logged when a name is refused and the netsh step is skipped as failed.
extern const wchar_t* const kUnsafeNetshNameText;

}  // namespace QV
