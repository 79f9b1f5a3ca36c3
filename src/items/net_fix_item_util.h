// Helpers the items share: step output, the adapter selection, system tools, the browser
// components' re-registration, Windows version predicates and the strong repair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "items/adapter/net_adapter_record.h"
#include "os/network.h"

namespace QV {

// Adapter fault bits that FindNetAdapter ORs into a fault word when it selects nothing.
constexpr std::uint32_t kFaultNoNetworkCard = 1;
constexpr std::uint32_t kFaultNoUsableAdapter = 4;

// The four destinations of the route lookup, in order; nothing is sent to them.
constexpr int kRouteProbeAddressCount = 4;
extern const char* const kRouteProbeAddresses[kRouteProbeAddressCount];

class QVNetFixItemUtil {
 public:
  // One log statement at level 4 carrying text unchanged (its own CR LF ends up inside the
  // record). Null does nothing.
  static void MyOutput(const wchar_t* text);

  // Selects the adapter the items work on and copies it into record (reset to blank first).
  // *faultWord is reset to 0 and receives kFaultNoNetworkCard or kFaultNoUsableAdapter when the
  // system has no adapter, or none that qualifies.
  static bool FindNetAdapter(NetAdapterRecord* record, std::uint32_t* faultWord);
  // False for virtual and VPN adapters: decided by the network class key's Characteristics when
  // an entry there names the adapter, else by keywords of the description.
  static bool IsPhysicalAdapter(const os::AdapterInfo& adapter);
  // The route probe address at index GetTickCount() & 3.
  static std::string PickRouteProbeAddress();
  // Appends the service name of every installed network card.
  static void GetInstalledNetCards(std::vector<std::wstring>* cards);
  // The connection name of the adapter whose interface name contains adapterName.
  static bool GetAdapterFriendlyName(const std::wstring& adapterName, std::wstring* friendlyName);

  // The directory to start system tools from: the system directory, or its "sysnative" alias
  // for a 32-bit process on 64-bit Windows so that the 64-bit tools start. Returns what
  // GetSystemDirectoryW returned; *directory stays empty when that failed.
  static std::uint32_t GetSystemToolDir(std::wstring* directory);
  // GetSystemToolDir joined with tool. False, and no path, when the system directory is
  // unknown: a bare tool name would be looked up in the current directory.
  static bool GetSystemToolPath(const wchar_t* tool, std::wstring* path);
  // Silently re-registers the browser's system components with regsvr32.
  static void ReRegisterIEComponents();
  // ReRegisterIEComponents at most once per module load (the IE components re-registered flag).
  static void ReRegisterIEComponentsOnce();

  // Windows 5.1 exactly; logs the major and minor version.
  static bool IsWindowsXP();
  static bool IsWindowsXPorLater();
  static bool IsVistaOrLater();

  // Resets the IP stack and the Winsock catalogue with the system's netsh.exe and switches the
  // selected adapter to automatic addressing. True when the tool was found and launched.
  static bool ResetNetStack();
};

}  // namespace QV
