#include "driver/pass_plan.h"

#include "linkmend/linkmend.h"

namespace QV {
namespace driver {
namespace {

// A fresh module object has no check's faults queued, so a repair pass of its own sends nothing;
// modes the module does not know send nothing either.
bool ModeSendsRecords(int32_t mode) {
  return mode == kModeCheck || mode == kModeRepairAll || mode == kModeStrongRepair;
}

bool CheckAndRepairNext(const CommandRequest& request, const std::vector<report::PassRun>& done, PassStep* next) {
  switch (done.size()) {
    case 0:
      *next = PassStep{kModeCheck, true};
      return true;
    case 1:
      if (!done[0].complete || CheckFaults(done[0]) == 0) return false;
      *next = PassStep{kModeRepair, true};
      return true;
    case 2:
      if (request.command != Command::kFix || !done[1].complete) return false;
      *next = PassStep{kModeCheck, true};
      return true;
    default:
      return false;
  }
}

}  // namespace

bool NextPass(const CommandRequest& request, const std::vector<report::PassRun>& done, PassStep* next) {
  switch (request.command) {
    case Command::kFix:
    case Command::kRepair:
      return CheckAndRepairNext(request, done, next);
    case Command::kCheck:
    case Command::kUndo:
      *next = PassStep{kModeCheck, true};
      return done.empty();
    case Command::kHistory:
      return false;
    case Command::kRepairAll:
      *next = PassStep{kModeRepairAll, true};
      return done.empty();
    case Command::kStrong:
      *next = PassStep{kModeStrongRepair, true};
      return done.empty();
    case Command::kMode:
      *next = PassStep{request.mode, ModeSendsRecords(request.mode)};
      return done.empty();
  }
  return false;
}

bool Repairs(int32_t mode) {
  return mode == kModeRepair || mode == kModeRepairAll || mode == kModeStrongRepair;
}

int CheckFaults(const report::PassRun& pass) {
  int faults = 0;
  for (const report::RecordCopy& record : pass.records) {
    if (record.result.kind == kKindCheck && record.result.state == kStateFault) ++faults;
  }
  return faults;
}

bool EndsPass(const report::RecordCopy& record) {
  switch (record.result.kind) {
    case kKindCheckStopped:
    case kKindRepairStopped:
    case kKindRepairAll:
    case kKindStrongRepair:
      return true;
    default:
      return record.progress.last;
  }
}

}  // namespace driver
}  // namespace QV
