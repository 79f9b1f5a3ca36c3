/*
 * Binds the contract fixture to the simulated backend. Each fixture owns a ContractEnvironment
 * holding a scoped simulated machine with a virtual clock and the configured file store, and
 * machine() hands that machine out. The exception and mutex-ACL helpers work on the simulation
 * directly, and MutexDacl needs os::CurrentMachine() to be a SimMachine for its static_cast.
 */
#include "contract/contract_machine.h"
#include "os/sim/sim_machine.h"

// The store of the simulated machine's files the suite runs on (the disk unless the build says).
#ifndef LINKMEND_CONTRACT_FILE_STORE
#define LINKMEND_CONTRACT_FILE_STORE kDisk
#endif

namespace contract {

class ContractEnvironment {
 public:
  // Built with the environment, so each fixture gets a fresh machine that goes when the unique_ptr
  // in the fixture is destroyed.
  os::sim::ScopedMachineForTesting machine{os::sim::ClockMode::kVirtual, 1000000,
                                           os::sim::FileStoreKind::LINKMEND_CONTRACT_FILE_STORE};
};

ContractTest::ContractTest() : environment_(new ContractEnvironment) {}
ContractTest::~ContractTest() = default;
os::Machine& ContractTest::machine() { return environment_->machine.machine(); }
bool ContractTest::simulated() { return true; }
// On the sim a faulting call is a thrown C++ exception, not a hardware fault.
void ContractTest::RaiseStructuredException() { throw os::sim::RaisedException(); }

std::wstring ContractTest::MutexDacl(const std::wstring& name) {
  auto& system = static_cast<os::sim::SimMachine&>(os::CurrentMachine()).sim_system();
  const auto dacl = system.MutexDacl(name);
  if (!dacl) return L"<none>";
  std::wstring sddl = L"D:";
  // Each entry becomes an allow entry. The generic-all mask prints as GA and any other mask as
  // "?". The Everyone SID S-1-1-0 prints as WD and any other SID as given. One entry {kGenericAll,
  // S-1-1-0} gives "D:(A;;GA;;;WD)".
  for (const auto& ace : *dacl) {
    sddl += L"(A;;" + std::wstring(ace.mask == os::kGenericAll ? L"GA" : L"?") + L";;;" +
            (ace.sid == L"S-1-1-0" ? std::wstring(L"WD") : ace.sid) + L")";
  }
  return sddl;
}

}  // namespace contract
