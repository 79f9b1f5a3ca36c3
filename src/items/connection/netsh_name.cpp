/*
 * Checks that an adapter's friendly name can stand quoted on netsh's command line, and gathers the
 * name and netsh path that a netsh step needs, logging each refusal through MyOutput.
 */
#include "items/connection/netsh_name.h"

#include <cstdint>

#include "items/net_fix_item_util.h"
#include "os/machine.h"

namespace QV {

const wchar_t* const kUnsafeNetshNameText = L"FriendlyName含有不可用于netsh的字符，跳过netsh\r\n";

bool IsSafeNetshName(const std::wstring& name) {
  for (wchar_t c : name) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    // Refuses the double quote, the backslash, C0 controls below 0x20, DEL 0x7F and C1 controls
    // 0x80 to 0x9F. Any other character passes, so a name such as "以太网 2" is accepted.
    if (c == L'"' || c == L'\\' || code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return false;
  }
  return true;
}

bool PrepareNetshForAdapter(const std::wstring& adapterName, std::wstring* friendlyName, std::wstring* netsh) {
  if (!QVNetFixItemUtil::GetAdapterFriendlyName(adapterName, friendlyName)) {
    QVNetFixItemUtil::MyOutput(adapterName.c_str());
    QVNetFixItemUtil::MyOutput(L"获取FriendlyName失败\r\n");
    return false;
  }
  // Both the path lookup and the existence check must succeed, and either failure logs the same
  // line.
  if (!QVNetFixItemUtil::GetSystemToolPath(L"netsh.exe", netsh) || !os::CurrentMachine().shell().PathFileExists(*netsh)) {
    QVNetFixItemUtil::MyOutput(L"netsh.exe文件不存在\r\n");
    return false;
  }
  if (!IsSafeNetshName(*friendlyName)) {
    QVNetFixItemUtil::MyOutput(kUnsafeNetshNameText);
    return false;
  }
  return true;
}

}  // namespace QV
