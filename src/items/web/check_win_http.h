// The HTTP probe: one HEAD request to a well-known web portal through the user's proxy.
#pragma once

#include <string>

namespace QV {

class QVCheckWinHttp {
 public:
  // True when one HEAD request to the chosen portal received a response, whatever its status.
  static bool IsWinHttpConnectOk();
  // The portal for this probe: entry GetTickCount() % 5 of the list.
  static std::wstring PickProbeHost();
  // The proxy the current user's settings give for host. True when a setting was determined,
  // including "no proxy"; each output is empty when there is nothing for it.
  static bool GetProxyData(const std::wstring& host, std::wstring* proxyList, std::wstring* bypassList);
};

// The five portals the probe chooses from, in their fixed order; entry 3 is also the URL of
// proxy detection.
constexpr int kProbeHostCount = 5;
extern const wchar_t* const kProbeHosts[kProbeHostCount];

}  // namespace QV
