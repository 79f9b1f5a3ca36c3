#include "module_session.h"

#include "report/record_names.h"
#include "text_conversion.h"

namespace linkmend_host {
namespace {

const DWORD kPassTimeoutMs = 10 * 60 * 1000;

class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;
  ~CriticalSectionLock() { LeaveCriticalSection(section_); }

 private:
  CRITICAL_SECTION* section_;
};

}  // namespace

RecordCollector::RecordCollector(ProgressDisplay* display, const OutputStream* trace, DWORD runStartTick)
    : display_(display), trace_(trace), runStartTick_(runStartTick),
      ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  InitializeCriticalSection(&lock_);
}

RecordCollector::~RecordCollector() {
  if (ended_ != nullptr) CloseHandle(ended_);
  DeleteCriticalSection(&lock_);
}

void RecordCollector::OnProgress(QV::QVLinkmendData* data) {
  if (data == nullptr) return;
  const QV::report::RecordCopy record = QV::report::CopyRecord(*data);
  data->Release();  // the one reference the module handed over; the copy is all we keep

  CriticalSectionLock lock(&lock_);
  if (pass_ == nullptr || passEnded_) return;
  pass_->records.push_back(record);
  const DWORD now = GetTickCount();
  if (trace_ != nullptr) Write(*trace_, QV::report::RecordTraceLine(record) + "\n");
  if (display_ != nullptr) display_->Show(record, now - runStartTick_);
  if (QV::report::EndsPass(record)) {
    passEnded_ = true;
    endTick_ = now;
    SetEvent(ended_);
  }
}

void RecordCollector::BeginPass(QV::report::PassRun* pass) {
  CriticalSectionLock lock(&lock_);
  pass_ = pass;
  passEnded_ = false;
  ResetEvent(ended_);
}

bool RecordCollector::WaitForPassEnd(DWORD milliseconds) {
  return ended_ != nullptr && WaitForSingleObject(ended_, milliseconds) == WAIT_OBJECT_0;
}

DWORD RecordCollector::EndPass() {
  CriticalSectionLock lock(&lock_);
  const DWORD end = passEnded_ ? endTick_ : GetTickCount();
  pass_ = nullptr;
  return end;
}

bool LoadedModule::Load(const std::wstring& dllPath, std::string* error) {
  const std::string shownPath = Utf8FromWide(dllPath);
  dll_ = LoadLibraryW(dllPath.c_str());
  if (dll_ == nullptr) {
    *error = "cannot load " + shownPath + ": error " + std::to_string(GetLastError());
    return false;
  }
  typedef bool (*CreateObjectFn)(const QV::LinkmendIid*, void**);
  const CreateObjectFn create =
      reinterpret_cast<CreateObjectFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "CreateObject")));
  if (create == nullptr) {
    *error = shownPath + " exports no CreateObject";
    Unload();
    return false;
  }
  void* object = nullptr;
  if (!create(&QV::IID_ILinkmendModule, &object) || object == nullptr) {
    *error = "CreateObject of " + shownPath + " returned no module";
    Unload();
    return false;
  }
  module_ = static_cast<QV::ILinkmendModule*>(object);
  return true;
}

void LoadedModule::Unload() {
  if (module_ != nullptr) {
    module_->Release();
    module_ = nullptr;
  }
  if (dll_ != nullptr) {
    FreeLibrary(dll_);
    dll_ = nullptr;
  }
}

void RunPass(QV::ILinkmendModule* module, RecordCollector& collector, int32_t mode, bool sendsRecords,
             QV::report::PassRun* pass) {
  pass->mode = mode;
  pass->records.clear();
  pass->complete = true;
  collector.BeginPass(pass);
  const DWORD start = GetTickCount();
  // A worker that has sent the last record of the previous pass may still be on its way out;
  // Start refuses until it has left, so try again for a while. No Stop afterwards: a stop
  // requested before the worker has left the pass would add a stop record.
  bool started = false;
  for (int attempt = 0; attempt < 100 && !started; ++attempt) {
    started = module->Start(mode);
    if (!started) Sleep(50);
  }
  if (!started || (sendsRecords && !collector.WaitForPassEnd(kPassTimeoutMs))) pass->complete = false;
  pass->elapsedMs = collector.EndPass() - start;
}

}  // namespace linkmend_host
