// What a run found and what is left: each item's check fault, each repair round (the item's repair
// and the check after it), the verdict of the last check, the faults remaining and the host's exit
// code. Only a check confirms a repair: an item is fixed when a check after its repair finds it
// sound.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
  kNone,          // no repair record for the item (not repaired, or a whole pass that reports once)
  kRepaired,      // the repair returned 0
  kFailed,        // the repair returned a non-zero word
  kNotRunning,    // the repair returned exactly 0x10000: a service did not reach the running state
};

// One repairing pass and the check after it, for one item.
struct ItemRound {
  bool ran = false;  // the item's repair ran: its repair record, or a whole pass that reaches it
  RepairOutcome result = RepairOutcome::kNone;
  CheckOutcome after;  // the check after the pass; unknown when none ran
};

// Where an item stands at the end of the run, as its last check saw it.
enum class ItemVerdict {
  kNotChecked,   // no check reached the item
  kSound,        // sound, and it was not a fault that a repair fixed
  kFault,        // a fault, in a run that repaired nothing
  kFixed,        // a fault before; its repair ran; the check after finds it sound
  kStillFaulty,  // its repair ran; the check after still finds a fault
  kNotRepaired,  // a fault that no repair of the run reached
  kUnconfirmed,  // a fault before; its repair ran; no check followed
};

struct ItemSummary {
  int32_t id = 0;
  CheckOutcome check;  // the first check pass of the run
  CheckOutcome after;  // the check after the last repairing pass
  RepairOutcome repair = RepairOutcome::kNone;  // the record of the last round that repaired it
  bool repairRan = false;                        // in some round
  std::vector<ItemRound> rounds;
  ItemVerdict verdict = ItemVerdict::kNotChecked;
  bool faultRemains = false;
  // The word the verdict rests on: the last check's, else the first check's.
  uint32_t latestFault = 0;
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
  int rounds = 0;             // repairing passes
  bool checkedAgain = false;  // a check pass followed a repairing pass
  bool incomplete = false;    // a pass was stopped, or the host gave up waiting for it
  int faultsRemaining = 0;
  int exitCode = 0;           // 0 nothing wrong at the end, 1 faults remain or a pass did not end
};

// Exit codes of linkmend.exe.
const int kExitSound = 0;
const int kExitFaultsRemain = 1;
const int kExitUsage = 2;

// Faults remaining: every item whose verdict is a fault (kFault, kStillFaulty, kNotRepaired,
// kUnconfirmed). The exit code follows from them and from whether every pass ended.
RunSummary Summarize(const Run& run);

// "sound", "fault", "fixed", "still-faulty", "not-repaired", "not-checked", "unconfirmed".
const char* VerdictKey(ItemVerdict verdict);

}  // namespace report
}  // namespace QV
