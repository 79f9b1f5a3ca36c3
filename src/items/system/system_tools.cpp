// Where system tools start from, and the silent re-registration of the browser's components.
#include "items/system/system_tools.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "items/net_fix_item_util.h"
#include "os/machine.h"
#include "support/windows_version.h"

namespace QV {
namespace {

// The IE components re-registered flag: set by the first repair that re-registers them.
std::atomic<bool> g_ieComponentsReRegistered{false};

void ResetIeComponentsFlag() { g_ieComponentsReRegistered.store(false); }

struct Component {
  const wchar_t* switches;
  const wchar_t* file;
};

// Registered on Windows XP and on Vista and later, in this order.
constexpr Component kComponents[] = {
    {L"/s", L"actxprxy.dll"}, {L"/s", L"mshtml.dll"},    {L"/s /i", L"urlmon.dll"}, {L"/s /i", L"browseui.dll"},
    {L"/s", L"oleaut32.dll"}, {L"/s", L"shell32.dll"},   {L"/s", L"jscript.dll"},   {L"/s", L"vbscript.dll"},
    {L"/s", L"mshtmled.dll"}, {L"/s", L"panmap.dll"},    {L"/s", L"CLBCATQ.DLL"},   {L"/s", L"cscui.dll"},
    {L"/s", L"MLANG.dll"},    {L"/s", L"stobject.dll"},  {L"/s", L"WINHTTP.dll"},   {L"/s", L"Wmsxml3.dll"},
    {L"/s", L"query.dll"},    {L"/s", L"pngfilt.dll"},   {L"/s", L"hlink.dll"},     {L"/s", L"wmp.dll"},
};
constexpr Component kAtl = {L"/s", L"atl.dll"};
constexpr Component kShdocvw = {L"/s", L"shdocvw.dll"};
constexpr Component kJscript9 = {L"/s", L"jscript9.dll"};

// The major file version of mshtml.dll; 0 when it cannot be read.
std::uint32_t MshtmlMajorVersion() {
  os::FileVersion version;
  if (!os::CurrentMachine().version().GetFileVersion(L"mshtml.dll", &version)) return 0;
  return version.fileVersionMS >> 16;
}

}  // namespace

std::uint32_t QVNetFixItemUtil::GetSystemToolDir(std::wstring* directory) {
  os::Version& version = os::CurrentMachine().version();
  directory->clear();
  const std::uint32_t length = version.GetSystemDirectory(directory);
  bool wow64 = false;
  if (!directory->empty() && version.IsWow64Process(&wow64) && wow64) os::AppendPath(directory, L"..\\sysnative");
  return length;
}

bool QVNetFixItemUtil::GetSystemToolPath(const wchar_t* tool, std::wstring* path) {
  std::wstring directory;
  GetSystemToolDir(&directory);
  if (directory.empty() || !os::AppendPath(&directory, tool)) return false;
  *path = directory;
  return true;
}

void QVNetFixItemUtil::ReRegisterIEComponents() {
  os::Machine& machine = os::CurrentMachine();
  WindowsVersionRecord version;
  GetWindowsVersion(&version);
  if (version.major == 6 && version.minor == 2 && IsNative64BitSystem()) {
    MyOutput(L"Win8 x64不注册内核\r\n");
    return;
  }
  std::wstring regsvr32;
  if (!GetSystemToolPath(L"regsvr32.exe", &regsvr32) || !machine.shell().PathFileExists(regsvr32)) return;
  // Each component is named by its full path in the system directory as the started regsvr32
  // sees it, so that regsvr32 never searches the current directory or PATH for it.
  std::wstring systemDirectory;
  machine.version().GetSystemDirectory(&systemDirectory);
  if (systemDirectory.empty()) return;
  const std::uint32_t mshtmlMajor = MshtmlMajorVersion();

  std::vector<Component> components;
  if (IsWindowsXP() || IsVistaOrLater()) components.assign(std::begin(kComponents), std::end(kComponents));
  if (IsWindowsXP()) components.push_back(kAtl);
  if (IsWindowsXP() && mshtmlMajor == 6) components.push_back(kShdocvw);
  if (version.platformId == os::kVerPlatformWin32Nt && version.major >= 6 && mshtmlMajor >= 9) {
    components.push_back(kJscript9);
  }
  for (const Component& component : components) {
    std::wstring file = systemDirectory;
    if (!os::AppendPath(&file, component.file)) continue;
    const std::wstring arguments = std::wstring(component.switches) + L" \"" + file + L"\"";
    machine.shell().ShellExecute(L"open", regsvr32, arguments, std::nullopt, os::kSwHide);
  }
}

void QVNetFixItemUtil::ReRegisterIEComponentsOnce() {
  os::testing::RegisterStateReset(&ResetIeComponentsFlag);
  if (g_ieComponentsReRegistered.exchange(true)) return;
  ReRegisterIEComponents();
}

}  // namespace QV
