// A run of linkmend.exe as plain data: every record of every pass, copied out of the module's
// reference-counted records, so reports can be built after the records have been released.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linkmend/linkmend_data.h"

namespace QV {
namespace report {

// A plain copy of one record's fields.
struct RecordCopy {
  ProgressInfo progress;
  ResultInfo result;
};

// One pass the host started: its mode, how long it took and the records it sent.
struct PassRun {
  int32_t mode = 0;
  uint32_t elapsedMs = 0;
  std::vector<RecordCopy> records;
  // False when the host stopped waiting before the pass had sent its final record.
  bool complete = true;
};

// Everything a command did, in order.
struct Run {
  std::string command;
  std::vector<PassRun> passes;
};

// Copies the fields of a record; the caller still owns (and releases) the record.
RecordCopy CopyRecord(const QVLinkmendData& data);

}  // namespace report
}  // namespace QV
