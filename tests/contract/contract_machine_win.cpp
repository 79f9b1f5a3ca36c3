#include <cstdint>

#include "contract/contract_machine.h"

namespace contract {

class ContractEnvironment {};

ContractTest::ContractTest() : environment_(new ContractEnvironment) {}
ContractTest::~ContractTest() = default;
os::Machine& ContractTest::machine() { return os::CurrentMachine(); }
bool ContractTest::simulated() { return false; }

void ContractTest::RaiseStructuredException() {
  // A write through an invalid pointer, out of the optimiser's sight.
  volatile std::uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace contract
