// Linkmend.dll loaded from beside this program, its module object, and the callback that copies
// each record of a pass into the run.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "console.h"
#include "linkmend/linkmend.h"
#include "report/run_record.h"

namespace linkmend_host {

// Receives the records on the module's worker thread: copies each one into the pass being run,
// shows it, and releases it there, once. Records that arrive while no pass is being run are
// released unread.
class RecordCollector final : public QV::ILinkmendCallback {
 public:
  // trace, when given, gets every record's fields as a line.
  RecordCollector(ProgressDisplay* display, const OutputStream* trace, DWORD runStartTick);
  RecordCollector(const RecordCollector&) = delete;
  RecordCollector& operator=(const RecordCollector&) = delete;
  ~RecordCollector();

  void OnProgress(QV::QVLinkmendData* data) override;

  void BeginPass(QV::report::PassRun* pass);
  // True when the pass sent its final record within the time.
  bool WaitForPassEnd(DWORD milliseconds);
  // Stops collecting into the pass and returns the tick of its final record (now, when none came).
  DWORD EndPass();

 private:
  ProgressDisplay* display_;
  const OutputStream* trace_;
  DWORD runStartTick_;
  CRITICAL_SECTION lock_;
  HANDLE ended_;
  QV::report::PassRun* pass_ = nullptr;
  DWORD endTick_ = 0;
  bool passEnded_ = false;
};

// The DLL and one module object. The module is released before the DLL is unloaded; the final
// Release waits for the module's worker, so no code of the DLL runs afterwards.
class LoadedModule {
 public:
  LoadedModule() = default;
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule() { Unload(); }

  // False with a message naming the path when the DLL cannot be loaded or has no module.
  bool Load(const std::wstring& dllPath, std::string* error);
  QV::ILinkmendModule* module() const { return module_; }
  void Unload();

 private:
  HMODULE dll_ = nullptr;
  QV::ILinkmendModule* module_ = nullptr;
};

// Starts a pass and, when it sends records, waits for its final one; fills pass with the mode,
// the records and the time it took.
void RunPass(QV::ILinkmendModule* module, RecordCollector& collector, int32_t mode, bool sendsRecords,
             QV::report::PassRun* pass);

}  // namespace linkmend_host
