// The service control manager on both backends. Wine has no "Dhcp" service and the seam offers
// no way to create one, so only the manager and a missing service are compared here; the "Dhcp"
// service's states and refusals are covered on the simulated machine by the DHCP item's tests.
#include <string>

#include "contract/contract_machine.h"
#include "os/unique_handle.h"

namespace contract {
namespace {

using ServicesContractTest = ContractTest;

TEST_F(ServicesContractTest, ManagerOpensAndAMissingServiceIsReported) {
  os::Services& services = machine().services();
  os::UniqueServiceHandle manager(services.OpenSCManager(os::kScManagerAllAccess));
  ASSERT_TRUE(manager);
  sync().SetLastError(0);
  const os::ServiceHandle missing =
      services.OpenService(manager.get(), L"LinkmendNoSuchService", os::kServiceQueryConfig | os::kServiceQueryStatus);
  EXPECT_EQ(nullptr, missing);
  EXPECT_EQ(os::kErrorServiceDoesNotExist, sync().GetLastError());
}

TEST_F(ServicesContractTest, ClosingAServiceHandleTwiceFails) {
  os::Services& services = machine().services();
  os::ServiceHandle manager = services.OpenSCManager(os::kScManagerAllAccess);
  ASSERT_NE(nullptr, manager);
  EXPECT_TRUE(services.CloseServiceHandle(manager));
  EXPECT_FALSE(services.CloseServiceHandle(manager));
  EXPECT_EQ(os::kErrorInvalidHandle, sync().GetLastError());
}

}  // namespace
}  // namespace contract
