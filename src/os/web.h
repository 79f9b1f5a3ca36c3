// WinHTTP: the calls of one synchronous HTTP request and the user's proxy configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

// An HINTERNET of WinHTTP; null means none.
using WebHandle = void*;

constexpr std::uint32_t kWinHttpAccessTypeNoProxy = 1;
constexpr std::uint32_t kWinHttpAccessTypeNamedProxy = 3;
constexpr std::uint32_t kWinHttpQueryRawHeadersCrlf = 22;
constexpr std::uint32_t kWinHttpAutoProxyAutoDetect = 1;
constexpr std::uint32_t kWinHttpAutoProxyConfigUrl = 2;
constexpr std::uint32_t kWinHttpAutoDetectTypeDhcp = 1;
constexpr std::uint32_t kWinHttpAutoDetectTypeDnsA = 2;

// WinHTTP error codes.
constexpr std::uint32_t kErrorWinHttpTimeout = 12002;
constexpr std::uint32_t kErrorWinHttpUnrecognizedScheme = 12006;
constexpr std::uint32_t kErrorWinHttpNameNotResolved = 12007;
constexpr std::uint32_t kErrorWinHttpCannotConnect = 12029;
constexpr std::uint32_t kErrorWinHttpAutodetectionFailed = 12180;

// WINHTTP_CURRENT_USER_IE_PROXY_CONFIG; a missing string is a null pointer in Win32.
struct IeProxyConfig {
  bool autoDetect = false;
  std::optional<std::wstring> autoConfigUrl;
  std::optional<std::wstring> proxy;
  std::optional<std::wstring> proxyBypass;
};

// WINHTTP_AUTOPROXY_OPTIONS.
struct AutoProxyOptions {
  std::uint32_t flags = 0;
  std::uint32_t autoDetectFlags = 0;
  std::optional<std::wstring> autoConfigUrl;
  bool autoLogonIfChallenged = false;
};

// WINHTTP_PROXY_INFO.
struct ProxyInfo {
  std::uint32_t accessType = 0;
  std::optional<std::wstring> proxy;
  std::optional<std::wstring> proxyBypass;
};

// Each call leaves the thread's last error as WinHTTP does: 0 on success.
class Web {
 public:
  virtual ~Web() = default;
  // WinHttpOpen; a missing proxy or bypass is passed as null.
  virtual WebHandle Open(const std::wstring& agent, std::uint32_t accessType, const std::optional<std::wstring>& proxy,
                         const std::optional<std::wstring>& bypass, std::uint32_t flags) = 0;
  virtual bool SetTimeouts(WebHandle handle, int resolveMs, int connectMs, int sendMs, int receiveMs) = 0;
  virtual WebHandle Connect(WebHandle session, const std::wstring& host, std::uint16_t port) = 0;
  // WinHttpOpenRequest without referrer and accept types.
  virtual WebHandle OpenRequest(WebHandle connection, const std::wstring& verb, const std::wstring& objectName,
                                const std::wstring& version, std::uint32_t flags) = 0;
  // WinHttpSendRequest without headers or optional data.
  virtual bool SendRequest(WebHandle request) = 0;
  virtual bool ReceiveResponse(WebHandle request) = 0;
  // WinHttpQueryHeaders with a null buffer and a length of 0: asks only for the size, so it
  // fails; the last error is ERROR_INSUFFICIENT_BUFFER when the headers exist.
  virtual bool QueryHeadersSize(WebHandle request, std::uint32_t infoLevel, std::uint32_t* size) = 0;
  virtual bool CloseHandle(WebHandle handle) = 0;
  // WinHttpGetIEProxyConfigForCurrentUser; the strings WinHTTP returned are already released.
  virtual bool GetIEProxyConfigForCurrentUser(IeProxyConfig* config) = 0;
  // WinHttpGetProxyForUrl; the strings WinHTTP returned are already released.
  virtual bool GetProxyForUrl(WebHandle session, const std::wstring& url, const AutoProxyOptions& options,
                              ProxyInfo* info) = 0;
};

}  // namespace os
