/*
 * Wraps WinHTTP for the Web interface: sessions, connections and requests are opened, sent and
 * closed through direct calls, with absent optional strings passed as null. The two proxy queries
 * turn the structures WinHTTP fills into value types. They copy and free each string WinHTTP
 * allocated, whether or not the call succeeded, and afterwards restore the call's last error so a
 * caller reading GetLastError sees WinHTTP's code.
 */
#include "os/win32/win32_web.h"

#include "os/win32/windows_api.h"

#include <winhttp.h>

namespace os {
namespace win32 {
namespace {

// An empty optional becomes a null pointer, WinHTTP's way of saying none; a present but empty
// string is still passed as an empty string.
const wchar_t* OrNull(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

// Copies a string WinHTTP allocated and frees it with GlobalFree.
std::optional<std::wstring> TakeGlobalString(LPWSTR text) {
  if (text == nullptr) return std::nullopt;
  std::wstring copy(text);
  ::GlobalFree(text);
  return copy;
}

}  // namespace

WebHandle Win32Web::Open(const std::wstring& agent, std::uint32_t accessType, const std::optional<std::wstring>& proxy,
                         const std::optional<std::wstring>& bypass, std::uint32_t flags) {
  return ::WinHttpOpen(agent.c_str(), accessType, OrNull(proxy), OrNull(bypass), flags);
}

bool Win32Web::SetTimeouts(WebHandle handle, int resolveMs, int connectMs, int sendMs, int receiveMs) {
  return ::WinHttpSetTimeouts(handle, resolveMs, connectMs, sendMs, receiveMs) != FALSE;
}

WebHandle Win32Web::Connect(WebHandle session, const std::wstring& host, std::uint16_t port) {
  // The last argument is WinHTTP's reserved value, which must be 0.
  return ::WinHttpConnect(session, host.c_str(), port, 0);
}

WebHandle Win32Web::OpenRequest(WebHandle connection, const std::wstring& verb, const std::wstring& objectName,
                                const std::wstring& version, std::uint32_t flags) {
  return ::WinHttpOpenRequest(connection, verb.c_str(), objectName.c_str(), version.c_str(), WINHTTP_NO_REFERER,
                              WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
}

bool Win32Web::SendRequest(WebHandle request) {
  // No extra headers and no body are sent; the request goes out with only what OpenRequest set.
  return ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) != FALSE;
}

bool Win32Web::ReceiveResponse(WebHandle request) { return ::WinHttpReceiveResponse(request, nullptr) != FALSE; }

bool Win32Web::QueryHeadersSize(WebHandle request, std::uint32_t infoLevel, std::uint32_t* size) {
  DWORD length = 0;
  // size is written whatever the call returns, since a query without an output buffer can report
  // failure and still set length to the room the header needs.
  const BOOL ok = ::WinHttpQueryHeaders(request, infoLevel, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                                        &length, WINHTTP_NO_HEADER_INDEX);
  if (size != nullptr) *size = length;
  return ok != FALSE;
}

bool Win32Web::CloseHandle(WebHandle handle) { return ::WinHttpCloseHandle(handle) != FALSE; }

bool Win32Web::GetIEProxyConfigForCurrentUser(IeProxyConfig* config) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG raw;
  ZeroMemory(&raw, sizeof(raw));
  const BOOL ok = ::WinHttpGetIEProxyConfigForCurrentUser(&raw);
  // The error is captured now because the GlobalFree calls in TakeGlobalString may change it
  // before it is restored below.
  const DWORD error = ::GetLastError();
  IeProxyConfig result;
  result.autoDetect = raw.fAutoDetect != FALSE;
  result.autoConfigUrl = TakeGlobalString(raw.lpszAutoConfigUrl);
  result.proxy = TakeGlobalString(raw.lpszProxy);
  result.proxyBypass = TakeGlobalString(raw.lpszProxyBypass);
  // On failure config is left untouched, but the strings were still taken so none of them is left
  // allocated.
  if (ok) *config = result;
  ::SetLastError(error);
  return ok != FALSE;
}

bool Win32Web::GetProxyForUrl(WebHandle session, const std::wstring& url, const AutoProxyOptions& options,
                              ProxyInfo* info) {
  WINHTTP_AUTOPROXY_OPTIONS raw;
  ZeroMemory(&raw, sizeof(raw));
  raw.dwFlags = options.flags;
  raw.dwAutoDetectFlags = options.autoDetectFlags;
  raw.lpszAutoConfigUrl = options.autoConfigUrl ? options.autoConfigUrl->c_str() : nullptr;
  raw.fAutoLogonIfChallenged = options.autoLogonIfChallenged ? TRUE : FALSE;
  WINHTTP_PROXY_INFO answer;
  ZeroMemory(&answer, sizeof(answer));
  // As above, the proxy strings are freed on both outcomes, info is written only on success, and
  // the call's error is kept across the cleanup.
  const BOOL ok = ::WinHttpGetProxyForUrl(session, url.c_str(), &raw, &answer);
  const DWORD error = ::GetLastError();
  ProxyInfo result;
  result.accessType = answer.dwAccessType;
  result.proxy = TakeGlobalString(answer.lpszProxy);
  result.proxyBypass = TakeGlobalString(answer.lpszProxyBypass);
  if (ok) *info = result;
  ::SetLastError(error);
  return ok != FALSE;
}

}  // namespace win32
}  // namespace os
