/*
 * Probes web reachability with one HEAD request to a portal picked by tick count, sent through the
 * proxy that the current user's settings give. GetProxyData works in its own no-proxy session. It
 * first tries WinHTTP automatic proxy lookup, by configuration URL or by DHCP and DNS detection,
 * and then falls back to the static proxy in the user's settings. IsWinHttpConnectOk opens a
 * second session with that result, then connects, opens the request, sends and receives. Each
 * handle is owned by a UniqueWebHandle, so any early return closes everything that was opened.
 * Every log line carries kProbeFunction as its function.
 */
#include "items/web/check_win_http.h"

#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/log.h"

namespace QV {
namespace {

constexpr const wchar_t* kProbeFunction = L"QV::QVCheckWinHttp::IsWinHttpConnectOk";

// The thread's last error as the probe's records print it, read before the logger runs.
int LastError() { return static_cast<int>(os::CurrentMachine().sync().GetLastError()); }

}  // namespace

// Well-known portals that answer plain HTTP on port 80.
const wchar_t* const kProbeHosts[kProbeHostCount] = {L"www.baidu.com", L"www.qq.com", L"www.sina.com.cn",
                                                     L"www.163.com", L"www.sohu.com"};

std::wstring QVCheckWinHttp::PickProbeHost() {
  // Tick 1002 picks entry 2, and tick 1005 wraps around to entry 0.
  return kProbeHosts[os::CurrentMachine().clock().GetTickCount() % kProbeHostCount];
}

bool QVCheckWinHttp::GetProxyData(const std::wstring& host, std::wstring* proxyList, std::wstring* bypassList) {
  os::Machine& machine = os::CurrentMachine();
  os::Web& web = machine.web();
  // The host is passed bare, without a scheme; an empty host uses entry 3.
  const std::wstring url = host.empty() ? std::wstring(kProbeHosts[3]) : host;
  // Cleared first, so every false return leaves both outputs empty.
  proxyList->clear();
  bypassList->clear();

  os::UniqueWebHandle session(web.Open(L"ProxyDetect/1.0", os::kWinHttpAccessTypeNoProxy, std::nullopt,
                                       std::nullopt, 0));
  if (!session) return false;
  if (!web.SetTimeouts(session.get(), 30000, 30000, 0, 0)) return false;

  os::IeProxyConfig ieConfig;
  os::AutoProxyOptions options;
  os::ProxyInfo proxyInfo;
  const bool haveIeConfig = web.GetIEProxyConfigForCurrentUser(&ieConfig);
  bool tryAutomatic = true;
  // A configuration URL takes precedence over automatic detection when both are set.
  if (haveIeConfig && ieConfig.autoConfigUrl) {
    options.flags = os::kWinHttpAutoProxyConfigUrl;
    options.autoConfigUrl = ieConfig.autoConfigUrl;
  } else if (!haveIeConfig || ieConfig.autoDetect) {
    // A failed query of the user's settings is treated as automatic detection.
    options.flags = os::kWinHttpAutoProxyAutoDetect;
    options.autoDetectFlags = os::kWinHttpAutoDetectTypeDhcp | os::kWinHttpAutoDetectTypeDnsA;
  } else {
    tryAutomatic = false;
  }
  if (tryAutomatic) {
    options.autoLogonIfChallenged = true;
    // A successful lookup returns true even when it gives no lists, which the probe later turns
    // into no proxy.
    if (web.GetProxyForUrl(session.get(), url, options, &proxyInfo)) {
      *proxyList = proxyInfo.proxy.value_or(std::wstring());
      *bypassList = proxyInfo.proxyBypass.value_or(std::wstring());
      return true;
    }
  }
  // Reached after a failed lookup, or when no automatic method is set.
  if (haveIeConfig && ieConfig.proxy) {
    *proxyList = *ieConfig.proxy;
    *bypassList = ieConfig.proxyBypass.value_or(std::wstring());
    return true;
  }
  // Left by the failed detection, or by the settings query when nothing was detected.
  return machine.sync().GetLastError() == os::kErrorWinHttpUnrecognizedScheme;
}

bool QVCheckWinHttp::IsWinHttpConnectOk() {
  os::Machine& machine = os::CurrentMachine();
  os::Web& web = machine.web();
  LINKMEND_LOG(kLogLevelDetail, kProbeFunction, L"QVCheckWinHttp::IsWinHttpConnectOk()");
  const std::wstring host = PickProbeHost();

  std::wstring proxyList;
  std::wstring bypassList;
  const bool haveProxyData = GetProxyData(host, &proxyList, &bypassList);
  if (haveProxyData) LINKMEND_LOG(kLogLevelDetail, kProbeFunction, L"isGetProxyData is TRUE");

  std::uint32_t accessType = os::kWinHttpAccessTypeNoProxy;
  std::optional<std::wstring> proxy;
  std::optional<std::wstring> bypass;
  // Named proxy is used only when some list is non-empty; an empty list stays nullopt, so a
  // bypass-only result opens with no proxy string.
  if (haveProxyData && (!proxyList.empty() || !bypassList.empty())) {
    accessType = os::kWinHttpAccessTypeNamedProxy;
    if (!proxyList.empty()) proxy = proxyList;
    if (!bypassList.empty()) bypass = bypassList;
  }

  // Closed in reverse order of opening by the owners' destructors.
  os::UniqueWebHandle session(web.Open(L"User Agent/1.0", accessType, proxy, bypass, 0));
  if (!session) {
    LINKMEND_LOG(kLogLevelDetail, kProbeFunction, L"hSession == NULL");
    return false;
  }
  if (!web.SetTimeouts(session.get(), 10000, 10000, 10000, 10000)) {
    const int error = LastError();
    LINKMEND_LOG(kLogLevelDetail, kProbeFunction, L"WinHttpSetTimeouts failed, error:" + std::to_wstring(error));
    return false;
  }
  os::UniqueWebHandle connection(web.Connect(session.get(), host, 80));
  if (!connection) return false;
  // An empty object name requests the root, HEAD host:80/.
  os::UniqueWebHandle request(web.OpenRequest(connection.get(), L"HEAD", L"", L"HTTP/1.1", 0));
  if (!request) return false;
  if (!web.SendRequest(request.get())) return false;
  if (!web.ReceiveResponse(request.get())) return false;

  std::uint32_t size = 0;
  // With no buffer, a response with headers makes the size query fail with insufficient buffer;
  // that error decides the result, not the call's return value, so any HTTP status counts as
  // reachable.
  web.QueryHeadersSize(request.get(), os::kWinHttpQueryRawHeadersCrlf, &size);
  const bool reachable = machine.sync().GetLastError() == os::kErrorInsufficientBuffer;
  if (reachable) {
    LINKMEND_LOG(kLogLevelDetail, kProbeFunction, L"WinHttpQueryHeaders OK!");
  } else {
    const int error = LastError();
    LINKMEND_LOG(kLogLevelDetail, kProbeFunction, L"WinHttpQueryHeaders failed , error:" + std::to_wstring(error));
  }
  return reachable;
}

}  // namespace QV
