#include "contract/contract_machine.h"
#include "os/sim/sim_machine.h"

namespace contract {

class ContractEnvironment {
 public:
  os::sim::ScopedMachineForTesting machine{os::sim::ClockMode::kVirtual};
};

ContractTest::ContractTest() : environment_(new ContractEnvironment) {}
ContractTest::~ContractTest() = default;
os::Machine& ContractTest::machine() { return environment_->machine.machine(); }
bool ContractTest::simulated() { return true; }
void ContractTest::RaiseStructuredException() { throw os::sim::RaisedException(); }

}  // namespace contract
