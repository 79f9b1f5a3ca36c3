/*
 * Simulates WinHTTP: sessions, connections and requests are entries in one map keyed by made-up
 * handle values, each tagged with its kind, so a call given a handle of the wrong kind fails with
 * kErrorInvalidHandle. A request is sent, then received, then queried, and ReceiveResponse and
 * QueryHeadersSize each check the flag the step before set. Set-up calls choose answers per host
 * and forced failures per call, and every WinHTTP method leaves the kernel's last error set. All
 * state sits behind lock_, and the recording accessors return copies taken under it.
 */
#include "os/sim/sim_web.h"

#include "os/sim/sim_kernel.h"
#include "os/types.h"

namespace os {
namespace sim {
namespace {

// Only ASCII letters are lowered, so host keys match case-insensitively for ASCII alone; every
// other character is kept.
std::wstring FoldHost(const std::wstring& host) {
  std::wstring folded = host;
  for (wchar_t& c : folded) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return folded;
}

}  // namespace

// A failure set by FailCall stays in force for every later call of that kind. The caller holds
// lock_.
bool SimWeb::Fails(Call call) {
  auto it = failures_.find(call);
  if (it == failures_.end()) return false;
  kernel_.SetLastError(it->second);
  return true;
}

// A null kind matches a handle of any kind; otherwise the kind strings are compared by content.
SimWeb::Handle* SimWeb::FindLocked(WebHandle handle, const char* kind) {
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == handles_.end() || (kind != nullptr && it->second.kind != kind)) return nullptr;
  return &it->second;
}

// Values start at 0x5000 and step by 4, so none is null and none repeats, even after a close: the
// first Open gives 0x5000, the Connect after it 0x5004.
WebHandle SimWeb::AddLocked(Handle handle) {
  const std::uintptr_t value = next_;
  next_ += 4;
  handles_.emplace(value, std::move(handle));
  kernel_.SetLastError(kErrorSuccess);
  return reinterpret_cast<WebHandle>(value);
}

WebHandle SimWeb::Open(const std::wstring& agent, std::uint32_t accessType, const std::optional<std::wstring>& proxy,
                       const std::optional<std::wstring>& bypass, std::uint32_t flags) {
  std::lock_guard<std::mutex> hold(lock_);
  // The call is recorded before the failure check, so a forced failure still shows in opens();
  // flags is not recorded.
  opens_.push_back({agent, accessType, proxy, bypass});
  if (Fails(Call::kOpen)) return nullptr;
  Handle session;
  session.kind = "session";
  return AddLocked(session);
}

// The timeouts are ignored; only the handle's kind and a forced failure decide the result.
bool SimWeb::SetTimeouts(WebHandle handle, int, int, int, int) {
  std::lock_guard<std::mutex> hold(lock_);
  if (FindLocked(handle, "session") == nullptr) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (Fails(Call::kSetTimeouts)) return false;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

// No host is looked up here; an unknown host fails only at SendRequest.
WebHandle SimWeb::Connect(WebHandle session, const std::wstring& host, std::uint16_t port) {
  std::lock_guard<std::mutex> hold(lock_);
  if (FindLocked(session, "session") == nullptr) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  if (Fails(Call::kConnect)) return nullptr;
  Handle connection;
  connection.kind = "connection";
  connection.host = host;
  connection.port = port;
  return AddLocked(connection);
}

WebHandle SimWeb::OpenRequest(WebHandle connection, const std::wstring& verb, const std::wstring& objectName,
                              const std::wstring& version, std::uint32_t) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* parent = FindLocked(connection, "connection");
  if (parent == nullptr) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  if (Fails(Call::kOpenRequest)) return nullptr;
  Handle request;
  request.kind = "request";
  // The request copies host and port, so closing its connection later does not affect it.
  request.host = parent->host;
  request.port = parent->port;
  requests_.push_back(verb + L" " + parent->host + L":" + std::to_wstring(parent->port) + L"/" + objectName + L" " +
                      version);
  return AddLocked(request);
}

bool SimWeb::SendRequest(WebHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* request = FindLocked(handle, "request");
  if (request == nullptr) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (Fails(Call::kSendRequest)) return false;
  // An answer for the exact host wins over the all-hosts answer; with neither, the name does not
  // resolve. A kResponds answer's status is not read here.
  auto it = hosts_.find(FoldHost(request->host));
  const HostAnswer* answer = it != hosts_.end() ? &it->second : (allHosts_ ? &allHostsAnswer_ : nullptr);
  if (answer == nullptr) {
    kernel_.SetLastError(kErrorWinHttpNameNotResolved);
    return false;
  }
  if (answer->kind == HostAnswer::kRefuses) {
    kernel_.SetLastError(kErrorWinHttpCannotConnect);
    return false;
  }
  if (answer->kind == HostAnswer::kTimesOut) {
    kernel_.SetLastError(kErrorWinHttpTimeout);
    return false;
  }
  request->sent = true;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimWeb::ReceiveResponse(WebHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* request = FindLocked(handle, "request");
  // Receiving before a successful send fails with the handle-state error and leaves the request
  // unchanged.
  if (request == nullptr || !request->sent) {
    kernel_.SetLastError(request == nullptr ? kErrorInvalidHandle : 12019u /* incorrect handle state */);
    return false;
  }
  if (Fails(Call::kReceiveResponse)) return false;
  request->received = true;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimWeb::QueryHeadersSize(WebHandle handle, std::uint32_t infoLevel, std::uint32_t* size) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* request = FindLocked(handle, "request");
  if (request == nullptr || !request->received) {
    kernel_.SetLastError(request == nullptr ? kErrorInvalidHandle : 12019u);
    return false;
  }
  if (Fails(Call::kQueryHeaders)) return false;
  // The size is always 128 whatever infoLevel asks for, and the call reports false with
  // kErrorInsufficientBuffer, as a size query does.
  if (size != nullptr) *size = 128;
  kernel_.SetLastError(kErrorInsufficientBuffer);
  return false;
}

// Any kind may be closed. Closing a session or connection leaves its children in handles_, where
// they still count in OpenHandleCount.
bool SimWeb::CloseHandle(WebHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == handles_.end()) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  closed_.push_back(it->second.kind);
  handles_.erase(it);
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimWeb::GetIEProxyConfigForCurrentUser(IeProxyConfig* config) {
  std::lock_guard<std::mutex> hold(lock_);
  // A nonzero error from FailIeProxyConfig wins until SetIeProxyConfig clears it.
  if (ieConfigError_ != 0) {
    kernel_.SetLastError(ieConfigError_);
    return false;
  }
  *config = ieConfig_;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimWeb::GetProxyForUrl(WebHandle session, const std::wstring& url, const AutoProxyOptions& options,
                            ProxyInfo* info) {
  std::lock_guard<std::mutex> hold(lock_);
  // The URL and options are recorded before the handle check, so calls on a bad handle appear too.
  proxyQueries_.push_back(url);
  proxyOptions_.push_back(options);
  if (FindLocked(session, "session") == nullptr) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  // Until SetProxyForUrlResult is called, this fails with kErrorWinHttpAutodetectionFailed or the
  // error FailProxyForUrl gave.
  if (!proxyForUrlSet_) {
    kernel_.SetLastError(proxyForUrlError_);
    return false;
  }
  *info = proxyForUrl_;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

void SimWeb::SetHostAnswer(const std::wstring& host, HostAnswer answer) {
  std::lock_guard<std::mutex> hold(lock_);
  hosts_[FoldHost(host)] = answer;
}

void SimWeb::SetAllHostsAnswer(HostAnswer answer) {
  std::lock_guard<std::mutex> hold(lock_);
  // No call turns the all-hosts answer off again; later calls only replace it.
  allHosts_ = true;
  allHostsAnswer_ = answer;
}

void SimWeb::FailCall(Call call, std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  failures_[call] = error;
}

void SimWeb::SetIeProxyConfig(const IeProxyConfig& config) {
  std::lock_guard<std::mutex> hold(lock_);
  ieConfig_ = config;
  ieConfigError_ = 0;
}

void SimWeb::FailIeProxyConfig(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  ieConfigError_ = error;
}

void SimWeb::SetProxyForUrlResult(const ProxyInfo& info) {
  std::lock_guard<std::mutex> hold(lock_);
  proxyForUrlSet_ = true;
  proxyForUrl_ = info;
}

void SimWeb::FailProxyForUrl(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  // The earlier result stays in proxyForUrl_ but is not returned until SetProxyForUrlResult sets
  // it afresh.
  proxyForUrlSet_ = false;
  proxyForUrlError_ = error;
}

std::vector<SimWeb::OpenCall> SimWeb::opens() {
  std::lock_guard<std::mutex> hold(lock_);
  return opens_;
}

std::vector<std::wstring> SimWeb::requests() {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

std::vector<std::wstring> SimWeb::proxyQueries() {
  std::lock_guard<std::mutex> hold(lock_);
  return proxyQueries_;
}

std::vector<AutoProxyOptions> SimWeb::proxyOptions() {
  std::lock_guard<std::mutex> hold(lock_);
  return proxyOptions_;
}

std::vector<std::string> SimWeb::closed() {
  std::lock_guard<std::mutex> hold(lock_);
  return closed_;
}

// Handles of every kind not yet closed.
std::size_t SimWeb::OpenHandleCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return handles_.size();
}

}  // namespace sim
}  // namespace os
