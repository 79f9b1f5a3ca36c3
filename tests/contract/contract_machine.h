// The machine a contract test runs against: a fresh simulated machine on Linux, the real Windows
// backend under Wine. Both must give the same answers.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "os/machine.h"

namespace contract {

class ContractEnvironment;

class ContractTest : public ::testing::Test {
 public:
  // Raises a structured exception as a faulting system call would (an access violation on
  // Windows; the simulated machine's raised call on the sim).
  static void RaiseStructuredException();
  // The access list of the named mutex in SDDL form ("D:(A;;GA;;;WD)"), or "<none>".
  static std::wstring MutexDacl(const std::wstring& name);

 protected:
  ContractTest();
  ~ContractTest() override;
  os::Machine& machine();
  os::Sync& sync() { return machine().sync(); }
  os::Clock& clock() { return machine().clock(); }
  // True for the simulated machine.
  static bool simulated();

 private:
  std::unique_ptr<ContractEnvironment> environment_;
};

}  // namespace contract
