#include "support/log.h"

#include "support/log_capture_hook.h"

namespace QV {

void LogStatement(std::uint32_t level, const std::wstring& message, const char* sourceFile,
                  const wchar_t* functionName, int line) {
  try {
    CaptureLogStatement(level, message, functionName, line);
    // The file logger (configuration, record format, log file) is built on the text and
    // location helpers and joins here.
    (void)sourceFile;
  } catch (...) {
  }
}

}  // namespace QV
