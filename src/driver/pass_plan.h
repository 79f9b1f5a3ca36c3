// Which passes a command runs, one after another on one module object, and what a pass found.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/command.h"
#include "report/run_record.h"

namespace QV {
namespace driver {

struct PassStep {
  int32_t mode = 0;
  // False for a pass that sends no record: nothing is waited for after starting it.
  bool sendsRecords = true;
};

// The pass that follows the passes already run, false when the command is done. A repair pass
// works on the faults of the last check pass, so "fix" and "repair" run it only when a complete
// check found some; "fix" checks again after a repair pass that was started.
bool NextPass(const CommandRequest& request, const std::vector<report::PassRun>& done, PassStep* next);

// Whether a pass of this mode repairs (and so may change the machine).
bool Repairs(int32_t mode);

// How many items a check pass reported as faulty.
int CheckFaults(const report::PassRun& pass);

// True for a record after which the pass sends nothing more: the finished record flagged last,
// a stop record, and the single record of a repair-all or strong repair pass.
bool EndsPass(const report::RecordCopy& record);

}  // namespace driver
}  // namespace QV
