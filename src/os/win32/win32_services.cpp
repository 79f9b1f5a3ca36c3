/*
 * Wraps the service control manager calls behind Services, converting ServiceHandle values to
 * SC_HANDLE and Windows BOOL results to bool. A manager handle from OpenSCManager opens service
 * handles with OpenService, and both kinds are closed with CloseServiceHandle. The status queries
 * copy the Windows status fields into ServiceStatus through one shared helper.
 */
#include "os/win32/win32_services.h"

#include <vector>

#include "os/win32/windows_api.h"

#undef OpenSCManager
#undef OpenService
#undef QueryServiceStatusEx
#undef ChangeServiceConfig
#undef StartService

namespace os {
namespace win32 {
namespace {

SC_HANDLE Sc(ServiceHandle handle) { return static_cast<SC_HANDLE>(handle); }

// The SERVICE_STATUS fields, which SERVICE_STATUS_PROCESS begins with too.
template <class Raw>
void CopyStatus(const Raw& raw, ServiceStatus* status) {
  // Both raw structures carry these fields under the same names, so one template serves both the
  // basic query and the process query.
  status->serviceType = raw.dwServiceType;
  status->currentState = raw.dwCurrentState;
  status->controlsAccepted = raw.dwControlsAccepted;
  status->win32ExitCode = raw.dwWin32ExitCode;
  status->serviceSpecificExitCode = raw.dwServiceSpecificExitCode;
  status->checkPoint = raw.dwCheckPoint;
  status->waitHint = raw.dwWaitHint;
}

}  // namespace

// Null machine and database names select the local machine's active service database.
ServiceHandle Win32Services::OpenSCManager(std::uint32_t access) { return ::OpenSCManagerW(nullptr, nullptr, access); }

ServiceHandle Win32Services::OpenService(ServiceHandle manager, const std::wstring& name, std::uint32_t access) {
  return ::OpenServiceW(Sc(manager), name.c_str(), access);
}

bool Win32Services::CloseServiceHandle(ServiceHandle handle) { return ::CloseServiceHandle(Sc(handle)) != FALSE; }

// Adds the process id and flags that the basic query lacks.
bool Win32Services::QueryServiceStatusEx(ServiceHandle service, ServiceStatus* status) {
  SERVICE_STATUS_PROCESS raw;
  ZeroMemory(&raw, sizeof(raw));
  DWORD needed = 0;
  if (!::QueryServiceStatusEx(Sc(service), SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&raw), sizeof(raw),
                              &needed)) {
    return false;
  }
  CopyStatus(raw, status);
  status->processId = raw.dwProcessId;
  status->serviceFlags = raw.dwServiceFlags;
  return true;
}

// Leaves the processId and serviceFlags of status as they were.
bool Win32Services::QueryServiceStatus(ServiceHandle service, ServiceStatus* status) {
  SERVICE_STATUS raw;
  ZeroMemory(&raw, sizeof(raw));
  if (!::QueryServiceStatus(Sc(service), &raw)) return false;
  CopyStatus(raw, status);
  return true;
}

bool Win32Services::QueryServiceStartType(ServiceHandle service, std::uint32_t* startType) {
  DWORD needed = 0;
  // A probe with no buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and report the size;
  // any other failure ends here.
  if (!::QueryServiceConfigW(Sc(service), nullptr, 0, &needed) && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  // The buffer is at least the structure's size, because the configuration's strings are stored
  // after it in the same buffer.
  std::vector<unsigned char> buffer(needed > sizeof(QUERY_SERVICE_CONFIGW) ? needed : sizeof(QUERY_SERVICE_CONFIGW));
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (!::QueryServiceConfigW(Sc(service), config, static_cast<DWORD>(buffer.size()), &needed)) return false;
  *startType = config->dwStartType;
  return true;
}

bool Win32Services::ChangeServiceConfig(ServiceHandle service, std::uint32_t serviceType, std::uint32_t startType,
                                        std::uint32_t errorControl, const std::optional<std::wstring>& displayName) {
  // Null pointers leave the binary path, group, tag, dependencies, account and password unchanged,
  // and a missing displayName keeps the current one.
  return ::ChangeServiceConfigW(Sc(service), serviceType, startType, errorControl, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, displayName ? displayName->c_str() : nullptr) != FALSE;
}

bool Win32Services::StartService(ServiceHandle service) { return ::StartServiceW(Sc(service), 0, nullptr) != FALSE; }

}  // namespace win32
}  // namespace os
