// The simulated machine's service control manager: services with a start type, a state that
// moves from start-pending to running on the virtual clock, dependencies read from each service's
// "DependOnService" registry value when it starts, access rights checked per handle, and
// injectable refusals of each call.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/sim/sim_call_log.h"
#include "os/services.h"

namespace os {
namespace sim {

class SimKernel;
class SimRegistry;

class SimServices final : public Services {
 public:
  struct Service {
    std::uint32_t startType = kServiceAutoStart;
    std::uint32_t state = kServiceRunning;
    // The wait hint reported while the start is pending, and the time from StartServiceW to the
    // running state (nullopt: it never gets there).
    std::uint32_t waitHint = 2000;
    std::optional<std::uint32_t> startMs = 500;
    std::wstring displayName;
  };

  enum class Call { kOpenManager, kOpenService, kQueryStatusEx, kQueryStatus, kQueryConfig, kChangeConfig, kStart };

  SimServices(SimKernel& kernel, SimRegistry& registry) : kernel_(kernel), registry_(registry) {}

  ServiceHandle OpenSCManager(std::uint32_t access) override;
  ServiceHandle OpenService(ServiceHandle manager, const std::wstring& name, std::uint32_t access) override;
  bool CloseServiceHandle(ServiceHandle handle) override;
  bool QueryServiceStatusEx(ServiceHandle service, ServiceStatus* status) override;
  bool QueryServiceStatus(ServiceHandle service, ServiceStatus* status) override;
  bool QueryServiceStartType(ServiceHandle service, std::uint32_t* startType) override;
  bool ChangeServiceConfig(ServiceHandle service, std::uint32_t serviceType, std::uint32_t startType,
                           std::uint32_t errorControl, const std::optional<std::wstring>& displayName) override;
  bool StartService(ServiceHandle service) override;

  // Set-up. Names compare case-insensitively.
  void AddService(const std::wstring& name, const Service& service);
  // Every later call of this kind fails with error.
  void Fail(Call call, std::uint32_t error);

  // Inspection: the service as it stands now (nullopt when unknown), every call in order as
  // "OpenService Dhcp 0x5" and the like, and the handles not yet closed.
  std::optional<Service> Get(const std::wstring& name);
  std::vector<std::wstring> calls();
  std::size_t OpenHandleCount();

 private:
  struct Entry {
    std::wstring name;
    Service service;
    std::uint32_t startedAt = 0;
  };
  struct OpenHandle {
    std::wstring service;  // folded; empty for the manager
    std::uint32_t access;
  };

  // The service behind an open service handle with the needed access, or null with the last
  // error set; refusals of call are applied first.
  Entry* ServiceLocked(ServiceHandle handle, std::uint32_t needed, Call call);
  bool RefusedLocked(Call call);
  void AdvanceLocked(Entry& entry);
  ServiceHandle AddHandleLocked(const std::wstring& service, std::uint32_t access);
  std::uint32_t StartDependenciesLocked(const std::wstring& name);
  void FillStatusLocked(Entry& entry, ServiceStatus* status);

  SimKernel& kernel_;
  SimRegistry& registry_;
  std::mutex lock_;
  std::map<std::wstring, Entry> services_;  // by folded name
  std::map<Call, std::uint32_t> refusals_;
  std::map<std::uintptr_t, OpenHandle> handles_;
  std::uintptr_t next_ = 0x5000;
  CallLog<std::wstring> calls_;
};

}  // namespace sim
}  // namespace os
