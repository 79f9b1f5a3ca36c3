/*
 * Folds a run's passes, in order, into per-item summaries. A check pass fills either the first
 * check or the check after the latest repairing pass. Each repairing pass opens one new round in
 * every item and marks which items it reached. Afterwards each item's rounds collapse into its
 * last repair outcome and its final check, a verdict is chosen, and the remaining faults plus any
 * stopped or unfinished pass decide the exit code.
 */
#include "report/run_summary.h"

#include "linkmend/item_catalogue.h"
#include "linkmend/linkmend.h"

namespace QV {
namespace report {
namespace {

// Ids outside the items array, such as -1 or 1000, are dropped before they can index it.
bool ValidItem(int32_t itemId) { return itemId >= 0 && itemId < kItemCount; }

// Only a check's finished states count; a check-started record carries no result.
bool IsCheckFinished(const ResultInfo& r) {
  return r.kind == kKindCheck && (r.state == kStateFault || r.state == kStateSound);
}

bool IsRepairFinished(const ResultInfo& r) {
  return r.kind == kKindRepair &&
         (r.state == kStateSound || r.state == kStateRepairFailed || r.state == kStateRepairNeedsRestart);
}

// Every state other than sound or needs-restart, including unexpected ones, counts as a failure.
RepairOutcome OutcomeOf(int32_t state) {
  switch (state) {
    case kStateSound: return RepairOutcome::kRepaired;
    case kStateRepairNeedsRestart: return RepairOutcome::kNotRunning;
    default: return RepairOutcome::kFailed;
  }
}

// The outcome is reset first, so a later pass of the same mode replaces an earlier one's result.
// When a pass has several records of the kind, the last one wins. ran is set even if no record
// arrived.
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

// Which items a whole pass reached: a repair-all pass runs every item's repair; the strong
// repair resets what the adapter, IP configuration, DHCP and DNS items look after, once netsh.exe
// was started.
bool WholePassReaches(int32_t mode, const WholePassOutcome& outcome, int32_t itemId) {
  // Without a record nothing is reached, so a whole pass that sent nothing leaves every item
  // unrepaired.
  if (!outcome.reported) return false;
  if (mode == kModeRepairAll) return true;
  const catalogue::ItemInfo* item = catalogue::FindItem(itemId);
  return outcome.state == kStateToolLaunched && item != nullptr && item->strongRepairBits != 0;
}

// repairedInRun only says whether the run had any repairing pass; whether this item's repair ran
// comes from item.repairRan. For example, a fault before, a repair that ran and no later check
// gives kUnconfirmed. A fault no round reached gives kNotRepaired.
ItemVerdict VerdictOf(const ItemSummary& item, bool repairedInRun) {
  const bool faultBefore = item.check.known && item.check.fault != 0;
  if (!repairedInRun) {
    if (!item.check.known) return ItemVerdict::kNotChecked;
    return faultBefore ? ItemVerdict::kFault : ItemVerdict::kSound;
  }
  if (!item.after.known) {
    // No check after the last repairing pass reached the item.
    if (faultBefore && item.repairRan) return ItemVerdict::kUnconfirmed;
    if (faultBefore) return ItemVerdict::kNotRepaired;
    return item.check.known ? ItemVerdict::kSound : ItemVerdict::kNotChecked;
  }
  // An item with no fault before, or whose fault cleared without its repair running, counts as
  // kSound rather than kFixed.
  if (item.after.fault == 0) return faultBefore && item.repairRan ? ItemVerdict::kFixed : ItemVerdict::kSound;
  // A fault in the last check is kNotRepaired when no repair of this item ran, even if the first
  // check found it sound.
  return item.repairRan ? ItemVerdict::kStillFaulty : ItemVerdict::kNotRepaired;
}

bool VerdictIsFault(ItemVerdict verdict) {
  return verdict == ItemVerdict::kFault || verdict == ItemVerdict::kStillFaulty ||
         verdict == ItemVerdict::kNotRepaired || verdict == ItemVerdict::kUnconfirmed;
}

}  // namespace

RunSummary Summarize(const Run& run) {
  RunSummary summary;
  // Ids are set here because WholePassReaches looks items up by item.id.
  for (int32_t id = 0; id < kItemCount; ++id) summary.items[id].id = id;

  bool sawCheck = false;
  // A check counts as "after" only when an earlier check exists and a repairing pass has run
  // since. Two checks in a row both write item.check, so the later one replaces the first.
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
          // rounds.back() exists here because repairedSinceCheck only becomes true after a
          // repairing pass has added a round to every item.
          CheckOutcome& outcome = isAfter ? item.rounds.back().after : item.check;
          outcome.known = true;
          // The int32 code is reinterpreted as unsigned, so a word with the sign bit set, such as
          // 0x80000002, keeps its value.
          outcome.fault = r.state == kStateFault ? static_cast<uint32_t>(r.code) : 0;
        }
        if (isAfter) summary.checkedAgain = true;
        repairedSinceCheck = false;
        sawCheck = true;
        break;
      }
      case kModeRepair:
      case kModeRepairAll:
      case kModeStrongRepair: {
        ++summary.rounds;
        // Every item gets a round for every repairing pass, even items the pass does not reach, so
        // round indices match across items and equal summary.rounds.
        for (ItemSummary& item : summary.items) item.rounds.emplace_back();
        if (pass.mode == kModeRepair) {
          for (const RecordCopy& record : pass.records) {
            const ResultInfo& r = record.result;
            if (!IsRepairFinished(r) || !ValidItem(r.itemId)) continue;
            ItemRound& round = summary.items[r.itemId].rounds.back();
            round.ran = true;
            round.result = OutcomeOf(r.state);
          }
        } else {
          const bool all = pass.mode == kModeRepairAll;
          WholePassOutcome& outcome = all ? summary.repairAll : summary.strongRepair;
          ReadWholePass(pass, all ? kKindRepairAll : kKindStrongRepair, &outcome);
          // For a whole pass, ran depends only on the pass's outcome and the item's catalogue
          // entry; result stays kNone.
          for (ItemSummary& item : summary.items)
            item.rounds.back().ran = WholePassReaches(pass.mode, outcome, item.id);
        }
        repairedSinceCheck = true;
        break;
      }
      default:
        break;  // other modes send nothing
    }
  }

  int remaining = 0;
  // The inner loop keeps the result of the last round that ran. after comes from the last round
  // only, so if no check followed the final repairing pass, after is unknown even when an earlier
  // round had a check.
  for (ItemSummary& item : summary.items) {
    for (const ItemRound& round : item.rounds) {
      if (!round.ran) continue;
      item.repairRan = true;
      item.repair = round.result;
    }
    if (!item.rounds.empty()) item.after = item.rounds.back().after;
    item.verdict = VerdictOf(item, summary.rounds > 0);
    // For example, with a first check of 5 and a later check of 1, latestFault is 1; with no later
    // check it falls back to the first word.
    item.latestFault = item.after.known ? item.after.fault : item.check.fault;
    item.faultRemains = VerdictIsFault(item.verdict);
    if (item.faultRemains) ++remaining;
  }
  summary.faultsRemaining = remaining;
  // A stopped or unfinished pass forces exit code 1 even when no fault remains.
  summary.exitCode = remaining == 0 && !summary.incomplete ? kExitSound : kExitFaultsRemain;
  return summary;
}

const char* VerdictKey(ItemVerdict verdict) {
  switch (verdict) {
    case ItemVerdict::kNotChecked: return "not-checked";
    case ItemVerdict::kSound: return "sound";
    case ItemVerdict::kFault: return "fault";
    case ItemVerdict::kFixed: return "fixed";
    case ItemVerdict::kStillFaulty: return "still-faulty";
    case ItemVerdict::kNotRepaired: return "not-repaired";
    case ItemVerdict::kUnconfirmed: return "unconfirmed";
  }
  // Reached only for a value outside the enum's listed members.
  return "?";
}

}  // namespace report
}  // namespace QV
