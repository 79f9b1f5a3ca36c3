// --log-level on Windows: the module's logger configuration c:\OrvoAvScan\OrvoLog.xml holds an
// Exe entry for this program for the length of one run (see log_config_edit.h for how the user's
// file is kept safe), a Ctrl+C or a closed console puts it back first, and the end of the run
// says where the log went.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console.h"

namespace linkmend_host {

class LogConfigEdit;
class Win32ConfigFiles;

class LogLevelRun {
 public:
  // notes: where the run's remarks go; errors: where its errors go, as "linkmend.exe: ..." lines.
  LogLevelRun(const OutputStream& notes, const OutputStream& errors);
  ~LogLevelRun();  // puts the file back if End was not reached
  LogLevelRun(const LogLevelRun&) = delete;
  LogLevelRun& operator=(const LogLevelRun&) = delete;

  // Puts back what an earlier run with --log-level left (every run does, before the module reads
  // the file). With install: registers the console handler first, then adds the entry for
  // exeName at level; false (the program ends with status 2) when the entry is not in place.
  // Without it, a file that cannot be put back is told and the run goes on.
  bool Begin(const std::wstring& exeName, bool install, uint32_t level);

  // Puts the file back and says where the module's log for this process is. False (status 2)
  // when the file could not be put back.
  bool End();

 private:
  const OutputStream& notes_;
  const OutputStream& errors_;
  std::wstring exeName_;
  uint32_t level_ = 0;
  std::unique_ptr<Win32ConfigFiles> files_;
  std::unique_ptr<LogConfigEdit> edit_;
};

}  // namespace linkmend_host
