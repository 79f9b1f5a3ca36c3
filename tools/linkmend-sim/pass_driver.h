// Drives the module as a host does, on the simulated machine: CreateObject, Initialize,
// SetCallback, the command's passes through the shared command driver, a final Release. Waiting
// is on the virtual clock: the waiting thread blocks on an event of the simulated machine.
#pragma once

#include "driver/command.h"
#include "driver/command_driver.h"
#include "report/run_record.h"

namespace linkmend_sim {

// Runs the command on one module object of the current (simulated) machine and fills run. The
// calling thread must count as a thread of the simulated machine, so that the virtual clock
// advances while it waits.
// observer, when given, watches the passes (the journal around each repairing pass).
void RunCommand(const QV::driver::CommandRequest& request, QV::report::Run* run,
                QV::driver::RecordObserver* observer = nullptr);

}  // namespace linkmend_sim
