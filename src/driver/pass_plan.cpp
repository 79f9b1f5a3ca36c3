#include "driver/pass_plan.h"

#include <map>

#include "linkmend/linkmend.h"

namespace QV {
namespace driver {
namespace {

// Each checked item's finished record: fault word, or sound.
std::map<int32_t, std::pair<int32_t, int32_t>> CheckWords(const report::PassRun& pass) {
  std::map<int32_t, std::pair<int32_t, int32_t>> words;
  for (const report::RecordCopy& record : pass.records) {
    const ResultInfo& r = record.result;
    if (r.kind != kKindCheck || (r.state != kStateFault && r.state != kStateSound)) continue;
    words[r.itemId] = {r.state, r.state == kStateFault ? r.code : 0};
  }
  return words;
}

// A repairing pass follows a check, and a check follows it once it has ended.
bool RepairRoundNext(int32_t repairMode, const std::vector<report::PassRun>& done, PassStep* next) {
  const size_t count = done.size();
  const bool afterCheck = count % 2 == 1;
  if (afterCheck) {
    *next = PassStep{repairMode};
  } else {
    if (!done.back().complete) return false;
    *next = PassStep{kModeCheck};
  }
  return true;
}

bool CheckAndRepairNext(Command command, const std::vector<report::PassRun>& done, PassStep* next) {
  if (done.empty()) {
    *next = PassStep{kModeCheck};
    return true;
  }
  const report::PassRun& last = done.back();
  const int roundsDone = static_cast<int>(done.size() - 1) / 2;
  if (done.size() % 2 == 1) {
    // After a check: repair what it found, when the command has a round left.
    if (!last.complete || CheckFaults(last) == 0) return false;
    const int rounds = command == Command::kFix ? kMaxFixRounds : 1;
    if (roundsDone >= rounds) return false;
    // A further round only when the round before changed what the check finds.
    if (roundsDone > 0 && !ChecksDiffer(done[done.size() - 3], last)) return false;
  }
  return RepairRoundNext(kModeRepair, done, next);
}

bool WholePassNext(int32_t mode, const std::vector<report::PassRun>& done, PassStep* next) {
  switch (done.size()) {
    case 0:
      *next = PassStep{kModeCheck};
      return true;
    case 1:
      // The whole pass runs whatever the check found: it repairs every item.
      *next = PassStep{mode};
      return true;
    case 2:
      return RepairRoundNext(mode, done, next);
    default:
      return false;
  }
}

}  // namespace

bool NextPass(const CommandRequest& request, const std::vector<report::PassRun>& done, PassStep* next) {
  switch (EffectiveCommand(request)) {
    case Command::kCheck:
    case Command::kUndo:
      *next = PassStep{kModeCheck};
      return done.empty();
    case Command::kHistory:
      return false;
    case Command::kFix:
    case Command::kRepair:
      return CheckAndRepairNext(EffectiveCommand(request), done, next);
    case Command::kRepairAll:
      return WholePassNext(kModeRepairAll, done, next);
    case Command::kStrong:
      return WholePassNext(kModeStrongRepair, done, next);
    case Command::kMode:
      return false;  // a mode no command stands for runs nothing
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

bool ChecksDiffer(const report::PassRun& before, const report::PassRun& after) {
  return CheckWords(before) != CheckWords(after);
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
