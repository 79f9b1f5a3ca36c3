/*
 * Copies a record's progress and result parts into a plain struct.
 */
#include "report/run_record.h"

namespace QV {
namespace report {

RecordCopy CopyRecord(const QVLinkmendData& data) {
  RecordCopy copy;
  copy.progress = data.progress;
  copy.result = data.result;
  return copy;
}

}  // namespace report
}  // namespace QV
