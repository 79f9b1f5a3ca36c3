// The strong repair: netsh resets the IP stack and the Winsock catalogue, then the selected
// adapter is switched to automatic addressing and DNS.
#include "items/system/reset_net_stack.h"

#include <optional>
#include <string>

#include "items/connection/dhcp_service_places.h"
#include "items/net_fix_item_util.h"
#include "os/machine.h"

namespace QV {
namespace {

constexpr std::uint32_t kToolsRunMs = 2500;

}  // namespace

bool QVNetFixItemUtil::ResetNetStack() {
  os::Machine& machine = os::CurrentMachine();
  std::wstring netsh;
  if (!GetSystemToolPath(L"netsh.exe", &netsh) || !machine.shell().PathFileExists(netsh)) {
    MyOutput(L"Get path failed\r\n");
    return false;
  }
  // No command shell is involved: netsh receives the redirection text as it stands.
  const wchar_t* ipReset = IsWindowsXP() ? L"interface ip reset ipset.log" : L"interface ip reset > ipset.log";
  machine.shell().ShellExecute(L"open", netsh, std::wstring(ipReset), std::nullopt, os::kSwHide);
  machine.shell().ShellExecute(L"open", netsh, std::wstring(L"winsock reset"), std::nullopt, os::kSwHide);
  machine.clock().Sleep(kToolsRunMs);

  NetAdapterRecord record;
  std::uint32_t adapterFaults = 0;
  if (FindNetAdapter(&record, &adapterFaults)) {
    const std::wstring key = kTcpipInterfacesKey + record.AdapterName;
    // SHSetValueW, as the DHCP item writes its dependency list: the key is created when missing.
    os::Registry& registry = machine.registry();
    registry.SHSetValue(os::HkeyLocalMachine(), key, L"EnableDHCP", os::kRegDword, os::RegDwordData(1));
    registry.SHSetValue(os::HkeyLocalMachine(), key, L"NameServer", os::kRegSz, {});
  }
  MyOutput(L"强力修复成功\r\n");
  return true;
}

}  // namespace QV
