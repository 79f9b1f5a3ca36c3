#include "contract/contract_machine.h"

namespace contract {

class ContractEnvironment {};

ContractTest::ContractTest() : environment_(new ContractEnvironment) {}
ContractTest::~ContractTest() = default;
os::Machine& ContractTest::machine() { return os::CurrentMachine(); }
bool ContractTest::simulated() { return false; }

}  // namespace contract
