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

// What a netsh step for an adapter's connection needs: the connection's friendly name and the
// path of netsh.exe. False, with the reason logged, when the name is unknown ("获取FriendlyName失败"
// after the adapter name), netsh is missing ("netsh.exe文件不存在") or the name is refused.
bool PrepareNetshForAdapter(const std::wstring& adapterName, std::wstring* friendlyName, std::wstring* netsh);

}  // namespace QV
