// Log statements. Every statement of the module goes through the one process-wide logger, which
// decides from its configuration whether the record is formatted and written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QV {

enum LogLevel : std::uint32_t {
  kLogLevelStep = 4,    // the items' messages and step texts
  kLogLevelDetail = 5,  // probe and proxy details
};

// One log statement: level, message, the statement's source file path, its qualified function
// name and its source line. Never fails towards the caller.
void LogStatement(std::uint32_t level, const std::wstring& message, const char* sourceFile,
                  const wchar_t* functionName, int line);
// The same for a fixed text: a statement the logger will not use costs no copy of the text.
// Null does nothing.
void LogStatement(std::uint32_t level, const wchar_t* message, const char* sourceFile, const wchar_t* functionName,
                  int line);

// Whether a statement at level would be used: formatted by the logger or seen by a test's
// capture. Callers that compose a message ask first, so a silent logger does no composing.
bool IsLogStatementWanted(std::uint32_t level);

// The one way to write a log statement: LINKMEND_LOG(level, function, message) carries the
// statement's own source file and line, and function, the qualified function name the record
// shows (a wide text such as L"QV::QVCheckWinHttp::IsWinHttpConnectOk"). message, a wide C string
// or a std::wstring expression, is evaluated only when the statement is wanted, so a silent
// logger composes nothing. Read anything the message needs from the thread's last error first.
#define LINKMEND_LOG(level, function, message)                                  \
  do {                                                                          \
    if (::QV::IsLogStatementWanted(level)) {                                    \
      ::QV::LogStatement((level), (message), __FILE__, (function), __LINE__);   \
    }                                                                           \
  } while (false)

namespace testing {

// Collects the messages of every log statement made while it lives, whatever the logger's
// configuration, so tests can read what the module said.
class ScopedLogCapture {
 public:
  struct Statement {
    std::uint32_t level;
    std::wstring message;
    std::wstring function;
    int line;
  };

  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  std::vector<Statement> statements() const;
  std::vector<std::wstring> messages() const;
};

}  // namespace testing
}  // namespace QV
