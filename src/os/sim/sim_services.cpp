/*
 * Simulates the service control manager over a map of services keyed by folded name. The kernel
 * supplies the last error and the tick count, and the registry supplies dependency lists. Manager
 * and service handles share one counter-keyed map, where an empty service name marks a manager.
 * Calls on service handles go through ServiceLocked, which checks the handle, its access and any
 * injected refusal before the call is logged to calls_. A start-pending service becomes running
 * lazily: AdvanceLocked compares elapsed ticks with startMs whenever a service is read or started.
 */
#include "os/sim/sim_services.h"

#include <cstdio>

#include "os/registry.h"
#include "os/sim/sim_fold.h"
#include "os/sim/sim_kernel.h"
#include "os/sim/sim_registry.h"
#include "os/types.h"

namespace os {
namespace sim {
namespace {

// The trailing backslash lets a service name be appended directly.
constexpr const wchar_t* kServicesKey = L"SYSTEM\\CurrentControlSet\\Services\\";

// Upper-case hex with no padding: 255 becomes "0xFF".
std::wstring Hex(std::uint32_t value) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%X", value);
  return text;
}

}  // namespace

ServiceHandle SimServices::OpenSCManager(std::uint32_t access) {
  std::lock_guard<std::mutex> hold(lock_);
  // The call is logged before the refusal check, so refused opens still appear in calls_.
  calls_.push_back(L"OpenSCManager " + Hex(access));
  if (RefusedLocked(Call::kOpenManager)) return nullptr;
  kernel_.SetLastError(kErrorSuccess);
  // An empty service name marks this as a manager handle.
  return AddHandleLocked(std::wstring(), access);
}

ServiceHandle SimServices::OpenService(ServiceHandle manager, const std::wstring& name, std::uint32_t access) {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.push_back(L"OpenService " + name + L" " + Hex(access));
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(manager));
  // A service handle passed as the manager is rejected as invalid.
  if (it == handles_.end() || !it->second.service.empty()) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  if (RefusedLocked(Call::kOpenService)) return nullptr;
  // Lookup ignores case, and the handle stores the folded key.
  const std::wstring key = FoldName(name);
  if (services_.count(key) == 0) {
    kernel_.SetLastError(kErrorServiceDoesNotExist);
    return nullptr;
  }
  kernel_.SetLastError(kErrorSuccess);
  return AddHandleLocked(key, access);
}

bool SimServices::CloseServiceHandle(ServiceHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  // A successful close leaves the last error unchanged.
  if (handles_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  return true;
}

bool SimServices::QueryServiceStatusEx(ServiceHandle service, ServiceStatus* status) {
  std::lock_guard<std::mutex> hold(lock_);
  Entry* entry = ServiceLocked(service, kServiceQueryStatus, Call::kQueryStatusEx);
  if (entry == nullptr) return false;
  calls_.push_back(L"QueryServiceStatusEx " + entry->name);
  FillStatusLocked(*entry, status);
  // Any state other than stopped reports a fixed nonzero process id.
  status->processId = entry->service.state == kServiceStopped ? 0 : 1044;
  return true;
}

bool SimServices::QueryServiceStatus(ServiceHandle service, ServiceStatus* status) {
  std::lock_guard<std::mutex> hold(lock_);
  Entry* entry = ServiceLocked(service, kServiceQueryStatus, Call::kQueryStatus);
  if (entry == nullptr) return false;
  calls_.push_back(L"QueryServiceStatus " + entry->name);
  // The full status is built, then the caller's processId and serviceFlags are put back, so those
  // two fields return unchanged.
  ServiceStatus answer;
  FillStatusLocked(*entry, &answer);
  answer.processId = status->processId;  // SERVICE_STATUS has no such fields
  answer.serviceFlags = status->serviceFlags;
  *status = answer;
  return true;
}

bool SimServices::QueryServiceStartType(ServiceHandle service, std::uint32_t* startType) {
  std::lock_guard<std::mutex> hold(lock_);
  Entry* entry = ServiceLocked(service, kServiceQueryConfig, Call::kQueryConfig);
  if (entry == nullptr) return false;
  calls_.push_back(L"QueryServiceConfig " + entry->name);
  *startType = entry->service.startType;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimServices::ChangeServiceConfig(ServiceHandle service, std::uint32_t serviceType, std::uint32_t startType,
                                      std::uint32_t errorControl, const std::optional<std::wstring>& displayName) {
  std::lock_guard<std::mutex> hold(lock_);
  Entry* entry = ServiceLocked(service, kServiceChangeConfig, Call::kChangeConfig);
  if (entry == nullptr) return false;
  calls_.push_back(L"ChangeServiceConfig " + entry->name + L" type=" + Hex(serviceType) + L" start=" +
                   Hex(startType) + L" error=" + Hex(errorControl) + L" name=" +
                   (displayName ? *displayName : std::wstring(L"(null)")));
  // kServiceNoChange keeps the start type. A value above kServiceDisabled is rejected before the
  // display name is applied, so neither changes. The call is logged before this check.
  if (startType != kServiceNoChange) {
    if (startType > kServiceDisabled) {
      kernel_.SetLastError(kErrorInvalidParameter);
      return false;
    }
    entry->service.startType = startType;
  }
  if (displayName) entry->service.displayName = *displayName;
  return true;
}

bool SimServices::StartService(ServiceHandle service) {
  std::lock_guard<std::mutex> hold(lock_);
  Entry* entry = ServiceLocked(service, kServiceStart, Call::kStart);
  if (entry == nullptr) return false;
  calls_.push_back(L"StartService " + entry->name);
  // Advancing first lets a pending service whose time has passed count as running. Any state other
  // than stopped, start pending included, then fails as already running.
  AdvanceLocked(*entry);
  // Disabled is checked before state, so a disabled running service reports disabled.
  if (entry->service.startType == kServiceDisabled) {
    kernel_.SetLastError(kErrorServiceDisabled);
    return false;
  }
  if (entry->service.state != kServiceStopped) {
    kernel_.SetLastError(kErrorServiceAlreadyRunning);
    return false;
  }
  const std::uint32_t dependencies = StartDependenciesLocked(entry->name);
  if (dependencies != kErrorSuccess) {
    kernel_.SetLastError(dependencies);
    return false;
  }
  entry->service.state = kServiceStartPending;
  // The start tick is recorded before advancing. With startMs of 0 the service runs within this
  // call. With startMs 500 and a start at tick 1000, it runs once the tick count reaches 1500.
  // With no startMs it stays pending.
  entry->startedAt = kernel_.GetTickCount();
  AdvanceLocked(*entry);
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

void SimServices::AddService(const std::wstring& name, const Service& service) {
  std::lock_guard<std::mutex> hold(lock_);
  // Replaces any service with the same folded name and resets its start tick.
  services_[FoldName(name)] = Entry{name, service, 0};
}

void SimServices::Fail(Call call, std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  // A refusal stays set for every later call of that kind; a later Fail replaces its error.
  refusals_[call] = error;
}

std::optional<SimServices::Service> SimServices::Get(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = services_.find(FoldName(name));
  if (it == services_.end()) return std::nullopt;
  // Advancing here lets inspection see the lazily computed state.
  AdvanceLocked(it->second);
  return it->second.service;
}

std::vector<std::wstring> SimServices::calls() {
  std::lock_guard<std::mutex> hold(lock_);
  return calls_;
}

std::size_t SimServices::OpenHandleCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return handles_.size();
}

SimServices::Entry* SimServices::ServiceLocked(ServiceHandle handle, std::uint32_t needed, Call call) {
  auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
  // A manager handle passed where a service is expected is invalid.
  if (it == handles_.end() || it->second.service.empty()) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  if ((it->second.access & needed) != needed) {
    kernel_.SetLastError(kErrorAccessDenied);
    return nullptr;
  }
  if (RefusedLocked(call)) return nullptr;
  return &services_.at(it->second.service);
}

bool SimServices::RefusedLocked(Call call) {
  auto it = refusals_.find(call);
  if (it == refusals_.end()) return false;
  kernel_.SetLastError(it->second);
  return true;
}

void SimServices::AdvanceLocked(Entry& entry) {
  Service& service = entry.service;
  if (service.state == kServiceStartPending && service.startMs &&
      kernel_.GetTickCount() - entry.startedAt >= *service.startMs) {
    service.state = kServiceRunning;
  }
}

// Handle values step by 4 and are never reused.
ServiceHandle SimServices::AddHandleLocked(const std::wstring& service, std::uint32_t access) {
  const std::uintptr_t handle = next_;
  next_ += 4;
  handles_[handle] = OpenHandle{service, access};
  return reinterpret_cast<ServiceHandle>(handle);
}

// A service starts only when every service it depends on is known and not disabled; those not
// yet running are started with it.
std::uint32_t SimServices::StartDependenciesLocked(const std::wstring& name) {
  // Dependencies are read from DependOnService under the service's name as passed to AddService. A
  // missing value, or one not of type kRegMultiSz, means no dependencies.
  const std::optional<RegValue> value =
      registry_.Get(HkeyLocalMachine(), std::wstring(kServicesKey) + name, L"DependOnService");
  if (!value || value->type != kRegMultiSz) return kErrorSuccess;
  const std::vector<std::wstring> dependencies = RegDataMultiString(value->data);
  // Every dependency is checked before any is started, so a failure changes no state. An unknown
  // one gives dependency deleted, and a disabled one gives dependency fail.
  for (const std::wstring& dependency : dependencies) {
    auto it = services_.find(FoldName(dependency));
    if (it == services_.end()) return kErrorServiceDependencyDeleted;
    if (it->second.service.startType == kServiceDisabled) return kErrorServiceDependencyFail;
  }
  // Dependencies jump straight to running, without a pending phase or their own dependencies.
  for (const std::wstring& dependency : dependencies) services_.at(FoldName(dependency)).service.state = kServiceRunning;
  return kErrorSuccess;
}

void SimServices::FillStatusLocked(Entry& entry, ServiceStatus* status) {
  AdvanceLocked(entry);
  ServiceStatus answer;
  // The type is always shared-process. Controls are accepted only while running, and a wait hint
  // is given only while start pending.
  answer.serviceType = kServiceWin32ShareProcess;
  answer.currentState = entry.service.state;
  answer.controlsAccepted = entry.service.state == kServiceRunning ? 1 : 0;
  answer.waitHint = entry.service.state == kServiceStartPending ? entry.service.waitHint : 0;
  *status = answer;
}

}  // namespace sim
}  // namespace os
