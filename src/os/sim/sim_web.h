// The simulated machine's WinHTTP: which hosts answer, the user's proxy configuration, and a
// record of every handle and request.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "os/sim/sim_call_log.h"
#include "os/web.h"

namespace os {
namespace sim {

class SimKernel;

class SimWeb final : public Web {
 public:
  enum class Call { kOpen, kSetTimeouts, kConnect, kOpenRequest, kSendRequest, kReceiveResponse, kQueryHeaders };

  // What a host does with a request.
  struct HostAnswer {
    enum Kind { kResponds, kRefuses, kTimesOut } kind = kResponds;
    int status = 200;
  };

  // What the probe's handle was opened with.
  struct OpenCall {
    std::wstring agent;
    std::uint32_t accessType;
    std::optional<std::wstring> proxy;
    std::optional<std::wstring> bypass;
  };

  explicit SimWeb(SimKernel& kernel) : kernel_(kernel) {}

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

  // Set-up. A host without an answer cannot be resolved.
  void SetHostAnswer(const std::wstring& host, HostAnswer answer);
  void SetAllHostsAnswer(HostAnswer answer);
  void FailCall(Call call, std::uint32_t error);
  void SetIeProxyConfig(const IeProxyConfig& config);
  void FailIeProxyConfig(std::uint32_t error);
  // The answer of WinHttpGetProxyForUrl; a failure leaves error as the last error.
  void SetProxyForUrlResult(const ProxyInfo& info);
  void FailProxyForUrl(std::uint32_t error);

  // What happened.
  std::vector<OpenCall> opens();
  std::vector<std::wstring> requests();             // "HEAD www.example.com:80/ HTTP/1.1"
  std::vector<std::wstring> proxyQueries();         // URLs given to WinHttpGetProxyForUrl
  std::vector<AutoProxyOptions> proxyOptions();
  std::vector<std::string> closed();                // kinds in closing order: session, connection, request
  std::size_t OpenHandleCount();

 private:
  struct Handle {
    std::string kind;
    std::wstring host;
    std::uint16_t port = 0;
    bool sent = false;
    bool received = false;
  };
  bool Fails(Call call);
  Handle* FindLocked(WebHandle handle, const char* kind);
  WebHandle AddLocked(Handle handle);

  SimKernel& kernel_;
  std::mutex lock_;
  std::map<std::wstring, HostAnswer> hosts_;
  bool allHosts_ = false;
  HostAnswer allHostsAnswer_;
  std::map<Call, std::uint32_t> failures_;
  IeProxyConfig ieConfig_;
  std::uint32_t ieConfigError_ = 0;
  bool proxyForUrlSet_ = false;
  ProxyInfo proxyForUrl_;
  std::uint32_t proxyForUrlError_ = kErrorWinHttpAutodetectionFailed;
  std::map<std::uintptr_t, Handle> handles_;
  std::uintptr_t next_ = 0x5000;
  std::vector<OpenCall> opens_;
  std::vector<std::wstring> requests_;
  CallLog<std::wstring> proxyQueries_;
  std::vector<AutoProxyOptions> proxyOptions_;
  std::vector<std::string> closed_;
};

}  // namespace sim
}  // namespace os
