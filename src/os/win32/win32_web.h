/*
 * Declares Win32Web, the final WinHTTP implementation of the Web interface. The WebHandle values
 * form a chain: a session from Open feeds Connect, and a connection feeds OpenRequest. A request
 * then goes through SendRequest, ReceiveResponse and QueryHeadersSize, and each handle is finally
 * given to CloseHandle.
 */
#pragma once

#include "os/web.h"

namespace os {
namespace win32 {

class Win32Web final : public Web {
 public:
  WebHandle Open(const std::wstring& agent, std::uint32_t accessType, const std::optional<std::wstring>& proxy,
                 const std::optional<std::wstring>& bypass, std::uint32_t flags) override;
  bool SetTimeouts(WebHandle handle, int resolveMs, int connectMs, int sendMs, int receiveMs) override;
  WebHandle Connect(WebHandle session, const std::wstring& host, std::uint16_t port) override;
  WebHandle OpenRequest(WebHandle connection, const std::wstring& verb, const std::wstring& objectName,
                        const std::wstring& version, std::uint32_t flags) override;
  bool SendRequest(WebHandle request) override;
  bool ReceiveResponse(WebHandle request) override;
  bool QueryHeadersSize(WebHandle request, std::uint32_t infoLevel, std::uint32_t* size) override;
  bool CloseHandle(WebHandle handle) override;
  bool GetIEProxyConfigForCurrentUser(IeProxyConfig* config) override;
  bool GetProxyForUrl(WebHandle session, const std::wstring& url, const AutoProxyOptions& options,
                      ProxyInfo* info) override;
};

}  // namespace win32
}  // namespace os
