// The run as one JSON document: the command, every pass with every field of every record, each
// item's check (and, for "fix", its state after the repair) with the fault word and its meanings
// (null for an item that was not checked), the faults remaining and the exit code.
#pragma once

#include <string>

#include "report/run_record.h"
#include "report/run_summary.h"

namespace Json {
class Value;
}

namespace QV {
namespace report {

Json::Value JsonReportValue(const Run& run, const RunSummary& summary);

// The document as indented text ending in a line break.
std::string JsonReport(const Run& run, const RunSummary& summary);

}  // namespace report
}  // namespace QV
