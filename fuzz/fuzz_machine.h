// The simulated machine a fuzz target keeps for its whole run: its files live in memory, so an
// input costs no system call per file operation.
#pragma once

#include "os/sim/sim_machine.h"

inline os::sim::ScopedMachineForTesting* NewFuzzMachine() {
  return new os::sim::ScopedMachineForTesting(os::sim::ClockMode::kVirtual, 1000000, os::sim::FileStoreKind::kMemory);
}
