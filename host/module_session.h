// Linkmend.dll loaded from beside this program and its module object; how this program waits for
// a pass (a Win32 event) and what it shows of the records as they arrive.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "console.h"
#include "driver/command_driver.h"
#include "linkmend/linkmend.h"
#include "win_handles.h"

namespace linkmend_host {

// Waits for a pass's final record on a manual-reset event, at most ten minutes; a refused Start
// is tried again every 50 ms for five seconds.
class EventPassWaiting final : public QV::driver::PassWaiting {
 public:
  EventPassWaiting();
  uint32_t Now() override { return GetTickCount(); }
  void Arm() override;
  void Signal() override;
  bool WaitForEnd() override;
  bool WaitBeforeRetry() override;

 private:
  ScopedKernelHandle ended_;
  int retries_ = 0;
};

// The updating progress line (or plain lines), and with --records every record's fields and a
// line that counts each pass's records.
class ProgressObserver final : public QV::driver::RecordObserver {
 public:
  // trace, when given, gets the record lines.
  ProgressObserver(ProgressDisplay* display, const OutputStream* trace, DWORD runStartTick)
      : display_(display), trace_(trace), runStartTick_(runStartTick) {}
  void OnRecord(const QV::report::RecordCopy& record, uint32_t now) override;
  void OnPassDone(const QV::report::PassRun& pass) override;

 private:
  ProgressDisplay* display_;
  const OutputStream* trace_;
  DWORD runStartTick_;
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
  ScopedLibrary dll_;
  QV::ILinkmendModule* module_ = nullptr;
};

}  // namespace linkmend_host
