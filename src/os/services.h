// The service control manager: opening the manager and a service, reading a service's status,
// changing its start type and starting it. Results and last errors are Win32's; out parameters
// are untouched on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

// An SC_HANDLE; null means none.
using ServiceHandle = void*;

// Access rights.
constexpr std::uint32_t kScManagerAllAccess = 0xF003F;
constexpr std::uint32_t kServiceQueryConfig = 0x0001;
constexpr std::uint32_t kServiceChangeConfig = 0x0002;
constexpr std::uint32_t kServiceQueryStatus = 0x0004;
constexpr std::uint32_t kServiceStart = 0x0010;
constexpr std::uint32_t kServiceAllAccess = 0xF01FF;

// Configuration values.
constexpr std::uint32_t kServiceNoChange = 0xFFFFFFFFu;
constexpr std::uint32_t kServiceWin32ShareProcess = 0x20;
constexpr std::uint32_t kServiceAutoStart = 2;
constexpr std::uint32_t kServiceDemandStart = 3;
constexpr std::uint32_t kServiceDisabled = 4;

// Current states.
constexpr std::uint32_t kServiceStopped = 1;
constexpr std::uint32_t kServiceStartPending = 2;
constexpr std::uint32_t kServiceStopPending = 3;
constexpr std::uint32_t kServiceRunning = 4;

// Error codes of the service calls.
constexpr std::uint32_t kErrorServiceRequestTimeout = 1053;
constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
constexpr std::uint32_t kErrorServiceDisabled = 1058;
constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
constexpr std::uint32_t kErrorServiceDependencyFail = 1068;
constexpr std::uint32_t kErrorServiceDependencyDeleted = 1075;

// SERVICE_STATUS_PROCESS (36 bytes); QueryServiceStatus fills the SERVICE_STATUS part only.
struct ServiceStatus {
  std::uint32_t serviceType = 0;
  std::uint32_t currentState = 0;
  std::uint32_t controlsAccepted = 0;
  std::uint32_t win32ExitCode = 0;
  std::uint32_t serviceSpecificExitCode = 0;
  std::uint32_t checkPoint = 0;
  std::uint32_t waitHint = 0;
  std::uint32_t processId = 0;
  std::uint32_t serviceFlags = 0;
};

class Services {
 public:
  virtual ~Services() = default;
  // OpenSCManagerW for the local machine's active database.
  virtual ServiceHandle OpenSCManager(std::uint32_t access) = 0;
  // OpenServiceW.
  virtual ServiceHandle OpenService(ServiceHandle manager, const std::wstring& name, std::uint32_t access) = 0;
  virtual bool CloseServiceHandle(ServiceHandle handle) = 0;
  // QueryServiceStatusEx with SC_STATUS_PROCESS_INFO into a SERVICE_STATUS_PROCESS.
  virtual bool QueryServiceStatusEx(ServiceHandle service, ServiceStatus* status) = 0;
  // QueryServiceStatus into a SERVICE_STATUS.
  virtual bool QueryServiceStatus(ServiceHandle service, ServiceStatus* status) = 0;
  // QueryServiceConfigW: the start type of the service's configuration.
  virtual bool QueryServiceStartType(ServiceHandle service, std::uint32_t* startType) = 0;
  // ChangeServiceConfigW with no executable path, load-order group, tag, dependencies, account
  // or password; a missing display name is passed as null.
  virtual bool ChangeServiceConfig(ServiceHandle service, std::uint32_t serviceType, std::uint32_t startType,
                                   std::uint32_t errorControl, const std::optional<std::wstring>& displayName) = 0;
  // StartServiceW without arguments.
  virtual bool StartService(ServiceHandle service) = 0;
};

}  // namespace os
