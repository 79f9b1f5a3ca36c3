// The report a person reads at the end of a run: the passes and their times, each item's result
// in words (before and after when the run checked again), what a whole-machine repair did, and
// what is left to do.
#pragma once

#include <string>

#include "report/run_record.h"
#include "report/run_summary.h"

namespace QV {
namespace report {

// "check", "repair", "repair-all", "strong repair" or "mode N".
std::string PassName(int32_t mode);

// "7.0 s": tenths of a second, rounded down.
std::string SecondsText(uint32_t elapsedMs);

// Lines end in "\n"; no control sequences.
std::string HumanReport(const Run& run, const RunSummary& summary);

}  // namespace report
}  // namespace QV
