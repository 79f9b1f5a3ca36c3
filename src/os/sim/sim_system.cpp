// The simulated machine's process services: the system libraries it starts with, its
// environment and its local time. Each part is implemented in a file of its own
// (sim_system_PART.cpp).
#include "os/sim/sim_system.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace os {
namespace sim {

SimSystem::SimSystem(SimKernel& kernel) : kernel_(kernel) {
  time_ = LocalTime{2024, 3, 6, 9, 14, 3, 7, 250};
  // The system libraries and the entry points the module looks up in them.
  const std::vector<std::pair<const wchar_t*, std::set<std::string>>> known = {
      {L"kernel32.dll", {"IsWow64Process", "GetNativeSystemInfo", "GetSystemDirectoryW"}},
      {L"advapi32.dll",
       {"InitializeSecurityDescriptor", "AllocateAndInitializeSid", "FreeSid", "InitializeAcl", "AddAccessAllowedAce",
        "SetSecurityDescriptorDacl"}},
      {L"shell32.dll", {"SHGetSpecialFolderLocation", "SHGetPathFromIDListW", "ShellExecuteW"}},
      {L"ole32.dll", {"CoTaskMemFree", "CoInitialize", "CoInitializeEx", "CoUninitialize", "CoCreateInstance"}},
      {L"dnsapi.dll", {"DnsFlushResolverCache"}},
      {L"wininet.dll", {"InternetQueryOptionW", "InternetSetOptionW"}},
      {L"winhttp.dll", {}},
      {L"iphlpapi.dll", {}},
      {L"mprapi.dll", {"MprConfigServerConnect", "MprConfigServerDisconnect", "MprConfigGetFriendlyName"}},
      {L"version.dll", {"GetFileVersionInfoSizeW", "GetFileVersionInfoW", "VerQueryValueW"}},
      {L"ws2_32.dll", {}},
      {L"shlwapi.dll", {}},
      {L"mlang.dll", {}},
      {L"ntdll.dll", {"RtlGetVersion"}},
  };
  std::uintptr_t handle = 0x70000000;
  for (const auto& library : known) {
    libraries_.push_back(Library{library.first, handle, library.second, {}, 0});
    handle += 0x100000;
  }
  SetEnvironmentVariable(L"APPDATA", std::wstring(L"C:\\Users\\user\\AppData\\Roaming"));
  SetEnvironmentVariable(L"SystemRoot", std::wstring(L"C:\\Windows"));
  SetEnvironmentVariable(L"windir", std::wstring(L"C:\\Windows"));
  SetEnvironmentVariable(L"ProgramFiles", std::wstring(L"C:\\Program Files"));
  SetEnvironmentVariable(L"TEMP", std::wstring(L"C:\\Users\\user\\AppData\\Local\\Temp"));
}

std::size_t SimSystem::OutstandingAllocations() {
  std::lock_guard<std::mutex> hold(lock_);
  return allocations_.size();
}

}  // namespace sim
}  // namespace os
