/*
 * Hands each log statement first to a test capture and then to the process-wide logger, which
 * decides whether the record is formatted and also written. Every path swallows exceptions, so
 * logging never fails its caller.
 */
#include "support/log.h"

#include "support/logger.h"
#include "support/log_capture_hook.h"

namespace QV {
namespace {

// Source paths come from __FILE__: ASCII on every build.
std::wstring WidenSourcePath(const char* path) {
  std::wstring wide;
  if (path == nullptr) return wide;
  for (; *path != '\0'; ++path) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*path)));
  return wide;
}

}  // namespace

void LogStatement(std::uint32_t level, const std::wstring& message, const char* sourceFile,
                  const wchar_t* functionName, int line) {
  try {
    CaptureLogStatement(level, message, functionName, line);
    QVDebugger& logger = QVDebugger::Instance();
    // Off returns before any formatting, write formats and writes, and any other mode formats
    // without writing.
    const int mode = logger.ShouldLog(level);
    if (mode == kLogOff) return;
    std::wstring text = message;
    const std::wstring source = WidenSourcePath(sourceFile);
    logger.FormatLine(static_cast<std::int32_t>(level), text, sourceFile != nullptr ? source.c_str() : nullptr,
                      functionName, line);
    if (mode == kLogWrite) logger.WriteLine(text);
  } catch (...) {
  }
}

void LogStatement(std::uint32_t level, const wchar_t* message, const char* sourceFile, const wchar_t* functionName,
                  int line) {
  // Returns before copying the text when no capture lives and the logger reports the level silent,
  // or when the statement is not wanted at all.
  if (message == nullptr || (!IsLogCaptureActive() && QVDebugger::Instance().IsKnownSilent(level))) return;
  if (!IsLogStatementWanted(level)) return;
  try {
    LogStatement(level, std::wstring(message), sourceFile, functionName, line);
  } catch (...) {
  }
}

bool IsLogStatementWanted(std::uint32_t level) {
  try {
    return IsLogCaptureActive() || QVDebugger::Instance().ShouldLog(level) != kLogOff;
  } catch (...) {
    return false;
  }
}

}  // namespace QV
