#include "report/run_summary.h"

#include "linkmend/linkmend.h"

namespace QV {
namespace report {
namespace {

bool ValidItem(int32_t itemId) { return itemId >= 0 && itemId < kItemCount; }

bool IsCheckFinished(const ResultInfo& r) {
  return r.kind == kKindCheck && (r.state == kStateFault || r.state == kStateSound);
}

bool IsRepairFinished(const ResultInfo& r) {
  return r.kind == kKindRepair &&
         (r.state == kStateSound || r.state == kStateRepairFailed || r.state == kStateRepairNeedsRestart);
}

RepairOutcome OutcomeOf(int32_t state) {
  switch (state) {
    case kStateSound: return RepairOutcome::kRepaired;
    case kStateRepairNeedsRestart: return RepairOutcome::kNotRunning;
    default: return RepairOutcome::kFailed;
  }
}

void ReadWholePass(const PassRun& pass, int32_t kind, WholePassOutcome* outcome) {
  *outcome = WholePassOutcome();
  outcome->ran = true;
  for (const RecordCopy& record : pass.records) {
    if (record.result.kind != kind) continue;
    outcome->reported = true;
    outcome->state = record.result.state;
    outcome->code = record.result.code;
  }
}

bool ItemFaultRemains(const ItemSummary& item) {
  if (item.after.known) return item.after.fault != 0;
  if (item.repair != RepairOutcome::kNone) return item.repair != RepairOutcome::kRepaired;
  return item.check.known && item.check.fault != 0;
}

}  // namespace

RunSummary Summarize(const Run& run) {
  RunSummary summary;
  for (int32_t id = 0; id < kItemCount; ++id) summary.items[id].id = id;

  bool sawCheck = false;
  bool repairedSinceCheck = false;
  for (const PassRun& pass : run.passes) {
    if (!pass.complete) summary.incomplete = true;
    for (const RecordCopy& record : pass.records) {
      if (record.result.kind == kKindCheckStopped || record.result.kind == kKindRepairStopped)
        summary.incomplete = true;
    }
    switch (pass.mode) {
      case kModeCheck: {
        const bool isAfter = sawCheck && repairedSinceCheck;
        for (const RecordCopy& record : pass.records) {
          const ResultInfo& r = record.result;
          if (!IsCheckFinished(r) || !ValidItem(r.itemId)) continue;
          ItemSummary& item = summary.items[r.itemId];
          CheckOutcome& outcome = isAfter ? item.after : item.check;
          outcome.known = true;
          outcome.fault = r.state == kStateFault ? static_cast<uint32_t>(r.code) : 0;
        }
        if (isAfter) summary.checkedAgain = true;
        sawCheck = true;
        break;
      }
      case kModeRepair:
        for (const RecordCopy& record : pass.records) {
          const ResultInfo& r = record.result;
          if (!IsRepairFinished(r) || !ValidItem(r.itemId)) continue;
          summary.items[r.itemId].repair = OutcomeOf(r.state);
          summary.items[r.itemId].after = CheckOutcome();
        }
        repairedSinceCheck = true;
        break;
      case kModeRepairAll:
        ReadWholePass(pass, kKindRepairAll, &summary.repairAll);
        repairedSinceCheck = true;
        break;
      case kModeStrongRepair:
        ReadWholePass(pass, kKindStrongRepair, &summary.strongRepair);
        repairedSinceCheck = true;
        break;
      default:
        break;  // other modes send nothing
    }
  }

  int remaining = 0;
  for (ItemSummary& item : summary.items) {
    item.faultRemains = ItemFaultRemains(item);
    if (item.faultRemains) ++remaining;
  }
  if (summary.repairAll.ran && (!summary.repairAll.reported || summary.repairAll.state != kStateRepairAllSound))
    ++remaining;
  if (summary.strongRepair.ran &&
      (!summary.strongRepair.reported || summary.strongRepair.state != kStateToolLaunched))
    ++remaining;
  summary.faultsRemaining = remaining;
  summary.exitCode = remaining == 0 && !summary.incomplete ? kExitSound : kExitFaultsRemain;
  return summary;
}

}  // namespace report
}  // namespace QV
