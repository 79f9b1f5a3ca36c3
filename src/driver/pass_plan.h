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
};

// The most repair rounds (a repairing pass and the check after it) "fix" runs.
constexpr int kMaxFixRounds = 2;

// The pass that follows the passes already run, false when the command is done.
// - check: one check pass.
// - repair: a check; when a complete check found faults, a repair pass (which works on the faults
//   of the last check) and a check after it.
// - fix: as repair; when the check after the repair still finds faults and differs from the check
//   before the round, one more round, at most kMaxFixRounds in all.
// - repair-all, strong: a check, the whole pass, and a check after it.
// The check after a repairing pass runs only when that pass ended.
bool NextPass(const CommandRequest& request, const std::vector<report::PassRun>& done, PassStep* next);

// Whether a pass of this mode repairs (and so may change the machine).
bool Repairs(int32_t mode);

// How many items a check pass reported as faulty.
int CheckFaults(const report::PassRun& pass);

// True when two check passes reported a different word (or a different outcome) for some item.
bool ChecksDiffer(const report::PassRun& before, const report::PassRun& after);

// True for a record after which the pass sends nothing more: the finished record flagged last,
// a stop record, and the single record of a repair-all or strong repair pass.
bool EndsPass(const report::RecordCopy& record);

}  // namespace driver
}  // namespace QV
