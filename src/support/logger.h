// QVDebugger: the module's one process-wide logger. A configuration file at a fixed path decides,
// once per process, the level up to which statements are formatted and whether records are
// appended to a per-process log file. Without it the logger is silent.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace QV {

// The configuration directory (with its trailing "\") and file.
constexpr const wchar_t* kLogConfigDir = L"c:\\OrvoAvScan\\";
constexpr const wchar_t* kLogConfigFile = L"OrvoLog.xml";
// Appended to the executable's file name to name the mutex that serialises appends.
constexpr const wchar_t* kLogMutexSuffix = L"A648F790-9820-4172-BAE3-9D01B2FCC055";

enum LogMode : int { kLogOff = 0, kLogFormat = 1, kLogWrite = 2 };

class QVDebugger {
 public:
  QVDebugger();
  virtual ~QVDebugger();
  QVDebugger(const QVDebugger&) = delete;
  QVDebugger& operator=(const QVDebugger&) = delete;

  // The process's logger.
  static QVDebugger& Instance();

  // Runs the one-time initialisation; cheap after the first call. A thread that arrives while
  // another initialises waits until it is done, so its statement sees the whole configuration.
  void Init();
  // kLogOff when the level is not enabled, else kLogWrite when records go to the file, else
  // kLogFormat.
  int ShouldLog(std::uint32_t level);
  // True when the initialisation has finished and level is above the configured one: the
  // statement is not used. False tells nothing; ShouldLog decides then. Cheap enough to stand
  // before every statement.
  bool IsKnownSilent(std::uint32_t level) const {
    return ready_.load(std::memory_order_acquire) && level > readyLevel_.load(std::memory_order_relaxed);
  }
  // Replaces text (the message) by the finished record. sourceFile and functionName may be null.
  void FormatLine(std::int32_t level, std::wstring& text, const wchar_t* sourceFile, const wchar_t* functionName,
                  std::int32_t line);
  // Appends the record, in the ANSI code page, to this process's log file. Failures are silent.
  void WriteLine(const std::wstring& text);

  // The log file's path; empty while records are not written to a file.
  std::wstring LogPathForTesting();

 private:
  struct State;
  State* GetState();
  static void ResetState();

  std::atomic<State*> state_{nullptr};
  // The configured level, copied out of the state when Init has finished (ready_ published
  // after it), so the silent case reads two fields of this object and nothing else.
  std::atomic<std::uint32_t> readyLevel_{0};
  std::atomic<bool> ready_{false};
};

}  // namespace QV
