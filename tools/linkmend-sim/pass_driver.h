// Drives the module as a host does: CreateObject, Initialize, SetCallback, Start(mode) for each
// pass, every record copied and released as it arrives, a final Release.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linkmend/linkmend.h"

namespace linkmend_sim {

struct SeenRecord {
  QV::ResultInfo result;
  QV::ProgressInfo progress;
  std::uint32_t tick;  // the simulated clock when the record arrived
};

struct PassRecords {
  int mode = 0;
  std::uint32_t startTick = 0;
  std::uint32_t endTick = 0;
  bool started = false;  // Start accepted the pass
  std::vector<SeenRecord> records;
};

// The passes of a command, one after another on one module object of the current (simulated)
// machine, each to its last record. A repair pass works on the faults of the last check pass, so
// "fix" and "repair" run it only when the check found some, and "fix" checks again after it.
// The calling thread must count as a thread of the simulated machine, so that the virtual clock
// advances while it waits. False for an unknown command.
bool RunCommand(const std::string& command, std::vector<PassRecords>* passes);

}  // namespace linkmend_sim
