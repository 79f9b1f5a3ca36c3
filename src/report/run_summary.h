// What a run found and what is left: each item's check fault, its repair and its fault after a
// second check, the faults remaining and the host's exit code.
#pragma once

#include <array>
#include <cstdint>

#include "report/fault_meanings.h"
#include "report/run_record.h"

namespace QV {
namespace report {

// A check's finished record for one item.
struct CheckOutcome {
  bool known = false;  // the item was checked
  uint32_t fault = 0;
};

// What the finished repair record said; a repair record carries the state, not the word.
enum class RepairOutcome {
  kNone,          // not repaired in this run
  kRepaired,      // the repair returned 0
  kFailed,        // the repair returned a non-zero word
  kNotRunning,    // the repair returned exactly 0x10000: a service did not reach the running state
};

struct ItemSummary {
  int32_t id = 0;
  CheckOutcome check;  // the first check pass of the run
  CheckOutcome after;  // the last check pass that followed a repairing pass
  RepairOutcome repair = RepairOutcome::kNone;
  bool faultRemains = false;
};

// The single record of a repair-all or strong repair pass.
struct WholePassOutcome {
  bool ran = false;       // such a pass was started
  bool reported = false;  // its record arrived
  int32_t state = 0;
  int32_t code = 0;
};

struct RunSummary {
  std::array<ItemSummary, kItemCount> items;
  WholePassOutcome repairAll;
  WholePassOutcome strongRepair;
  bool checkedAgain = false;  // a check pass followed a repairing pass
  bool incomplete = false;    // a pass was stopped, or the host gave up waiting for it
  int faultsRemaining = 0;
  int exitCode = 0;           // 0 nothing wrong at the end, 1 faults remain or a pass did not end
};

// Exit codes of linkmend.exe.
const int kExitSound = 0;
const int kExitFaultsRemain = 1;
const int kExitUsage = 2;

// Faults remaining: every item whose latest word (the check after a repair, else the repair's
// outcome, else the first check) is not sound; a repair-all pass whose record says some repairs
// failed; a strong repair that found no tool or sent no record.
RunSummary Summarize(const Run& run);

}  // namespace report
}  // namespace QV
