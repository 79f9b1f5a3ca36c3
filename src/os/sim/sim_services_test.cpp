/*
 * Drives the simulated service control manager through its public calls and checks states, wait
 * hints, last errors and handle counts against what the Windows service API reports. Each test
 * registers services with AddService, opens them through the fixture's Open helper and reads
 * failures from the simulated kernel's last error right after the call that set it. The machine's
 * virtual clock is advanced to move a pending start to running.
 */
#include "os/sim/sim_services.h"

#include <gtest/gtest.h>

#include "os/registry.h"
#include "os/sim/sim_machine.h"

namespace os {
namespace sim {
namespace {

class SimServicesTest : public ::testing::Test {
 protected:
  SimServices& services() { return machine_->sim_services(); }
  ServiceHandle Open(const wchar_t* name, std::uint32_t access) {
    // The manager is opened with full access only on the first call, so every service handle in a
    // test shares one manager handle, which the test closes itself.
    if (manager_ == nullptr) manager_ = services().OpenSCManager(kScManagerAllAccess);
    return services().OpenService(manager_, name, access);
  }
  std::uint32_t LastError() { return machine_->kernel().GetLastError(); }

  ScopedMachineForTesting machine_;
  ServiceHandle manager_ = nullptr;
};

TEST_F(SimServicesTest, StartMovesFromPendingToRunningOnTheClock) {
  SimServices::Service dhcp;
  dhcp.state = kServiceStopped;
  dhcp.waitHint = 3000;
  dhcp.startMs = 1500;
  services().AddService(L"Dhcp", dhcp);
  // Lower-case "dhcp" finds the service added as "Dhcp", since names compare case-insensitively.
  ServiceHandle service = Open(L"dhcp", kServiceAllAccess);
  ASSERT_NE(nullptr, service);
  ASSERT_TRUE(services().StartService(service));
  ServiceStatus status;
  ASSERT_TRUE(services().QueryServiceStatus(service, &status));
  EXPECT_EQ(kServiceStartPending, status.currentState);
  EXPECT_EQ(3000u, status.waitHint);
  // 1500 ms is exactly startMs, so the start completes here, and the wait hint drops to 0 once the
  // service is running.
  machine_->clock().Sleep(1500);
  ASSERT_TRUE(services().QueryServiceStatusEx(service, &status));
  EXPECT_EQ(kServiceRunning, status.currentState);
  EXPECT_EQ(0u, status.waitHint);
  EXPECT_FALSE(services().StartService(service));
  EXPECT_EQ(kErrorServiceAlreadyRunning, LastError());
  EXPECT_TRUE(services().CloseServiceHandle(service));
  EXPECT_TRUE(services().CloseServiceHandle(manager_));
  // This is zero only because both the service handle and the lazily opened manager handle were
  // closed.
  EXPECT_EQ(0u, services().OpenHandleCount());
}

TEST_F(SimServicesTest, RefusalsFollowAccessStartTypeAndDependencies) {
  SimServices::Service stopped;
  stopped.state = kServiceStopped;
  services().AddService(L"Dhcp", stopped);
  services().AddService(L"NSI", stopped);

  // Neither query right includes start or change-config access, so both calls below are refused.
  ServiceHandle queryOnly = Open(L"Dhcp", kServiceQueryConfig | kServiceQueryStatus);
  EXPECT_FALSE(services().StartService(queryOnly));
  EXPECT_EQ(kErrorAccessDenied, LastError());
  EXPECT_FALSE(services().ChangeServiceConfig(queryOnly, kServiceNoChange, kServiceAutoStart, kServiceNoChange,
                                              std::nullopt));
  EXPECT_EQ(kErrorAccessDenied, LastError());

  ServiceHandle all = Open(L"Dhcp", kServiceAllAccess);
  ASSERT_TRUE(services().ChangeServiceConfig(all, kServiceNoChange, kServiceDisabled, kServiceNoChange, std::nullopt));
  EXPECT_FALSE(services().StartService(all));
  EXPECT_EQ(kErrorServiceDisabled, LastError());
  ASSERT_TRUE(services().ChangeServiceConfig(all, kServiceNoChange, kServiceAutoStart, kServiceNoChange, std::nullopt));

  const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\Dhcp";
  // Dependencies are read from the registry when the start happens, so rewriting the value between
  // starts changes the outcome; one missing name is enough to refuse with the dependency-deleted
  // error.
  machine_->sim_registry().Put(HkeyLocalMachine(), key, L"DependOnService",
                               {kRegMultiSz, RegMultiStringData({L"NSI", L"Missing"})});
  EXPECT_FALSE(services().StartService(all));
  EXPECT_EQ(kErrorServiceDependencyDeleted, LastError());
  machine_->sim_registry().Put(HkeyLocalMachine(), key, L"DependOnService",
                               {kRegMultiSz, RegMultiStringData({L"NSI"})});
  EXPECT_TRUE(services().StartService(all));
  // Starting Dhcp also started its dependency NSI, which was added stopped.
  EXPECT_EQ(kServiceRunning, services().Get(L"NSI")->state);

  EXPECT_EQ(nullptr, Open(L"Absent", kServiceQueryStatus));
  EXPECT_EQ(kErrorServiceDoesNotExist, LastError());
  // This is set after manager_ is already open, so only the explicit OpenSCManager below sees the
  // refusal.
  services().Fail(SimServices::Call::kOpenManager, kErrorAccessDenied);
  EXPECT_EQ(nullptr, services().OpenSCManager(kScManagerAllAccess));
  EXPECT_EQ(kErrorAccessDenied, LastError());
  for (ServiceHandle handle : {queryOnly, all, manager_}) services().CloseServiceHandle(handle);
}

TEST_F(SimServicesTest, TheStartTypeIsReadWithQueryConfigAccessOnly) {
  SimServices::Service dhcp;
  dhcp.startType = kServiceDisabled;
  services().AddService(L"Dhcp", dhcp);
  std::uint32_t start = 99;
  ServiceHandle statusOnly = Open(L"Dhcp", kServiceQueryStatus);
  ASSERT_NE(nullptr, statusOnly);
  // Without query-config access the call fails and leaves the output at its sentinel 99.
  EXPECT_FALSE(services().QueryServiceStartType(statusOnly, &start));
  EXPECT_EQ(kErrorAccessDenied, LastError());
  EXPECT_EQ(99u, start);
  ServiceHandle config = Open(L"Dhcp", kServiceQueryConfig | kServiceChangeConfig);
  ASSERT_TRUE(services().QueryServiceStartType(config, &start));
  EXPECT_EQ(kServiceDisabled, start);
  ASSERT_TRUE(services().ChangeServiceConfig(config, kServiceNoChange, kServiceDemandStart, kServiceNoChange,
                                             std::nullopt));
  ASSERT_TRUE(services().QueryServiceStartType(config, &start));
  EXPECT_EQ(kServiceDemandStart, start);
  services().CloseServiceHandle(statusOnly);
  services().CloseServiceHandle(config);
}

}  // namespace
}  // namespace sim
}  // namespace os
