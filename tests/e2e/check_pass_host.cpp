// check_pass_host.exe: loads Linkmend.dll from its own directory, runs one check pass and reports
// whether the pass ended with a result for each of the seven items. Exit status 0 when it did,
// 1 otherwise. A crash of the module's worker thread leaves the pass without its end.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "linkmend/linkmend.h"

namespace {

const int kItems = 7;
const DWORD kPassTimeoutMs = 2 * 60 * 1000;  // a check pass takes seconds here

class PassCallback : public QV::ILinkmendCallback {
 public:
  PassCallback() : ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~PassCallback() { CloseHandle(ended_); }

  void OnProgress(QV::QVLinkmendData* data) override {
    const QV::ResultInfo& r = data->result;
    const bool result = r.kind == QV::kKindCheck && (r.state == QV::kStateFault || r.state == QV::kStateSound);
    if (result && r.itemId >= 0 && r.itemId < kItems) reported_[r.itemId] = true;
    const bool ends = data->progress.last || r.kind == QV::kKindCheckStopped;
    stopped_ = stopped_ || r.kind == QV::kKindCheckStopped;
    data->Release();
    if (ends) SetEvent(ended_);
  }

  bool WaitForEnd() { return WaitForSingleObject(ended_, kPassTimeoutMs) == WAIT_OBJECT_0; }
  int itemResults() const {
    int count = 0;
    for (bool reported : reported_) count += reported ? 1 : 0;
    return count;
  }
  bool stopped() const { return stopped_; }

 private:
  HANDLE ended_;
  volatile bool reported_[kItems] = {};
  volatile bool stopped_ = false;
};

std::wstring OwnDirectory() {
  wchar_t path[MAX_PATH] = {0};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring directory(path, length);
  const size_t slash = directory.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : directory.substr(0, slash + 1);
}

}  // namespace

int main() {
  const std::wstring dllPath = OwnDirectory() + L"Linkmend.dll";
  HMODULE dll = LoadLibraryW(dllPath.c_str());
  if (dll == nullptr) {
    std::printf("check_pass_host: cannot load Linkmend.dll (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  typedef bool (*CreateObjectFn)(const QV::LinkmendIid*, void**);
  CreateObjectFn create =
      reinterpret_cast<CreateObjectFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateObject")));
  void* object = nullptr;
  if (create == nullptr || !create(&QV::IID_ILinkmendModule, &object) || object == nullptr) {
    std::printf("check_pass_host: CreateObject failed\n");
    FreeLibrary(dll);
    return 1;
  }
  QV::ILinkmendModule* module = static_cast<QV::ILinkmendModule*>(object);
  PassCallback callback;
  module->Initialize();
  module->SetCallback(&callback);
  bool ended = false;
  if (module->Start(QV::kModeCheck)) ended = callback.WaitForEnd();
  // Judged before the final Release: releasing may stop a worker still on its way out of the
  // pass, which sends a stop record after the pass's end.
  const int results = callback.itemResults();
  const bool stopped = callback.stopped();
  std::printf("check_pass_host: pass %s, %d item results\n", ended ? (stopped ? "stopped" : "ended") : "did not end",
              results);
  std::fflush(stdout);
  module->Release();
  FreeLibrary(dll);
  return ended && !stopped && results == kItems ? 0 : 1;
}
