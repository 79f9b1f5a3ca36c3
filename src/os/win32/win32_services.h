/*
 * Declares the Windows Services backend; its handles come from the service control manager and are
 * released with CloseServiceHandle.
 */
#pragma once

#include "os/services.h"

namespace os {
namespace win32 {

class Win32Services final : public Services {
 public:
  ServiceHandle OpenSCManager(std::uint32_t access) override;
  ServiceHandle OpenService(ServiceHandle manager, const std::wstring& name, std::uint32_t access) override;
  bool CloseServiceHandle(ServiceHandle handle) override;
  bool QueryServiceStatusEx(ServiceHandle service, ServiceStatus* status) override;
  bool QueryServiceStatus(ServiceHandle service, ServiceStatus* status) override;
  // Reports only the start type from the service's configuration.
  bool QueryServiceStartType(ServiceHandle service, std::uint32_t* startType) override;
  // An empty displayName keeps the service's current display name.
  bool ChangeServiceConfig(ServiceHandle service, std::uint32_t serviceType, std::uint32_t startType,
                           std::uint32_t errorControl, const std::optional<std::wstring>& displayName) override;
  bool StartService(ServiceHandle service) override;
};

}  // namespace win32
}  // namespace os
