#include "items/step_output.h"

#include "support/log.h"

namespace QV {

// The step records carry the fixed line 76 the host's log readers know, not this statement's own.
void QVNetFixItemUtil::MyOutput(const wchar_t* text) {
  LogStatement(kLogLevelStep, text, __FILE__, L"QV::QVNetFixItemUtil::MyOutput", 76);
}

}  // namespace QV
