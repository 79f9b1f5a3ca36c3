// Small runs for the report tests, built record by record as the module sends them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "linkmend/linkmend.h"
#include "report/run_record.h"

namespace QV {
namespace report {
namespace testing {

inline RecordCopy Record(int32_t kind, int32_t state, int32_t itemId, int32_t code = 0, int32_t percent = 0,
                         bool last = false) {
  RecordCopy record;
  record.result.kind = kind;
  record.result.state = state;
  record.result.itemId = itemId;
  record.result.code = code;
  record.progress.percent = percent;
  record.progress.last = last;
  return record;
}

// A check pass over items 0..6 whose faults are given as (item, word) pairs; a fault in item 0
// ends the pass there, as the module does.
inline PassRun CheckPass(std::initializer_list<std::pair<int32_t, uint32_t>> faults, uint32_t elapsedMs = 7000) {
  PassRun pass;
  pass.mode = kModeCheck;
  pass.elapsedMs = elapsedMs;
  for (int32_t id = 0; id < 7; ++id) {
    uint32_t fault = 0;
    for (const auto& entry : faults) {
      if (entry.first == id) fault = entry.second;
    }
    const bool ends = id == 6 || (id == 0 && fault != 0);
    pass.records.push_back(Record(kKindCheck, kStateCheckStarted, id, 0, id == 6 ? 98 : 8 + 16 * id));
    pass.records.push_back(Record(kKindCheck, fault ? kStateFault : kStateSound, id, static_cast<int32_t>(fault),
                                  id == 6 ? 113 : 16 + 16 * id, ends));
    if (ends) break;
  }
  return pass;
}

// A repair pass with one (item, finished state) pair per queued fault.
inline PassRun RepairPass(std::initializer_list<std::pair<int32_t, int32_t>> repairs, uint32_t elapsedMs = 1000) {
  PassRun pass;
  pass.mode = kModeRepair;
  pass.elapsedMs = elapsedMs;
  size_t left = repairs.size();
  for (const auto& entry : repairs) {
    --left;
    pass.records.push_back(Record(kKindRepair, kStateRepairStarted, entry.first, 1, 98));
    pass.records.push_back(Record(kKindRepair, entry.second, entry.first, 1, left == 0 ? 100 : 0, left == 0));
  }
  return pass;
}

// A repair-all or strong repair pass with its single record, or none when state is 0.
inline PassRun WholePass(int32_t mode, int32_t state, int32_t code = 0, uint32_t elapsedMs = 2500) {
  PassRun pass;
  pass.mode = mode;
  pass.elapsedMs = elapsedMs;
  if (state != 0) {
    pass.records.push_back(Record(mode == kModeRepairAll ? kKindRepairAll : kKindStrongRepair, state, 7, code));
  } else {
    pass.complete = false;
  }
  return pass;
}

// A pass that ended without sending a record, as a repair pass with nothing queued does.
inline PassRun EmptyPass(int32_t mode) {
  PassRun pass;
  pass.mode = mode;
  return pass;
}

inline Run MakeRun(const char* command, std::initializer_list<PassRun> passes) {
  Run run;
  run.command = command;
  run.passes = passes;
  return run;
}

}  // namespace testing
}  // namespace report
}  // namespace QV
