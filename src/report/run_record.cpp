#include "report/run_record.h"

namespace QV {
namespace report {

RecordCopy CopyRecord(const QVLinkmendData& data) {
  RecordCopy copy;
  copy.progress = data.progress;
  copy.result = data.result;
  return copy;
}

bool EndsPass(const RecordCopy& record) {
  switch (record.result.kind) {
    case kKindCheckStopped:
    case kKindRepairStopped:
    case kKindRepairAll:
    case kKindStrongRepair:
      return true;
    default:
      return record.progress.last;
  }
}

}  // namespace report
}  // namespace QV
