/*
 * Waits for a pass on a manual-reset Win32 event, hands each record to the progress display and
 * the trace, and loads Linkmend.dll through its CreateObject export. Arm clears the event before a
 * pass, Signal sets it and WaitForEnd blocks on it; Unload releases the module before it frees the
 * library.
 */
#include "module_session.h"

#include "report/record_names.h"
#include "text_conversion.h"

namespace linkmend_host {
namespace {

const DWORD kPassTimeoutMs = 10 * 60 * 1000;
const DWORD kRetryPauseMs = 50;
// With 50 ms pauses, WaitBeforeRetry allows 99 retries, about 4.95 s, and returns false on the
// hundredth call.
const int kStartAttempts = 100;

}  // namespace

EventPassWaiting::EventPassWaiting() : ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void EventPassWaiting::Arm() {
  retries_ = 0;
  // A manual-reset event stays signalled after the previous pass, so it must be cleared before the
  // next wait.
  if (ended_.valid()) ResetEvent(ended_.get());
}

void EventPassWaiting::Signal() {
  if (ended_.valid()) SetEvent(ended_.get());
}

bool EventPassWaiting::WaitForEnd() {
  return ended_.valid() && WaitForSingleObject(ended_.get(), kPassTimeoutMs) == WAIT_OBJECT_0;
}

bool EventPassWaiting::WaitBeforeRetry() {
  if (++retries_ >= kStartAttempts) return false;
  Sleep(kRetryPauseMs);
  return true;
}

void ProgressObserver::OnRecord(const QV::report::RecordCopy& record, uint32_t now) {
  if (trace_ != nullptr) Write(*trace_, QV::report::RecordTraceLine(record) + "\n");
  // The elapsed time uses unsigned 32-bit subtraction, so it stays right when the tick count
  // wraps.
  if (display_ != nullptr) display_->Show(record, now - runStartTick_);
}

void ProgressObserver::OnPassDone(const QV::report::PassRun& pass) {
  if (trace_ == nullptr) return;
  Write(*trace_, "pass mode=" + std::to_string(pass.mode) + " records=" + std::to_string(pass.records.size()) +
                     " complete=" + (pass.complete ? "1" : "0") + "\n");
}

bool LoadedModule::Load(const std::wstring& dllPath, std::string* error) {
  const std::string shownPath = Utf8FromWide(dllPath);
  dll_.reset(LoadLibraryW(dllPath.c_str()));
  if (!dll_.valid()) {
    *error = "cannot load " + shownPath + ": error " + std::to_string(GetLastError());
    return false;
  }
  typedef bool (*CreateObjectFn)(const QV::LinkmendIid*, void**);
  const CreateObjectFn create =
      reinterpret_cast<CreateObjectFn>(reinterpret_cast<void*>(GetProcAddress(dll_.get(), "CreateObject")));
  if (create == nullptr) {
    *error = shownPath + " exports no CreateObject";
    Unload();
    return false;
  }
  void* object = nullptr;
  // A true return with a null object also counts as failure.
  if (!create(&QV::IID_ILinkmendModule, &object) || object == nullptr) {
    *error = "CreateObject of " + shownPath + " returned no module";
    Unload();
    return false;
  }
  module_ = static_cast<QV::ILinkmendModule*>(object);
  return true;
}

void LoadedModule::Unload() {
  // Release comes before the library is freed because it runs the DLL's code.
  if (module_ != nullptr) {
    module_->Release();
    module_ = nullptr;
  }
  dll_.reset();
}

}  // namespace linkmend_host
