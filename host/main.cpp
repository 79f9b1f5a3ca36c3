// linkmend.exe: a console host that loads Linkmend.dll from its own directory and drives it only
// through its public interface, printing every progress record as it arrives.
//
//   linkmend.exe check | repair | repair-all | strong | --mode N
//
// "repair" runs a check pass first (the faults a repair pass works on are those of the last check
// pass of the same module object) and then repairs what it found.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "linkmend/linkmend.h"

namespace {

const char* KindName(int kind) {
  switch (kind) {
    case QV::kKindCheck: return "check";
    case QV::kKindCheckStopped: return "check-stopped";
    case QV::kKindRepair: return "repair";
    case QV::kKindRepairStopped: return "repair-stopped";
    case QV::kKindRepairAll: return "repair-all";
    case QV::kKindStrongRepair: return "strong-repair";
    default: return "?";
  }
}

const char* StateName(int state) {
  switch (state) {
    case QV::kStateStopped: return "stopped";
    case QV::kStateCheckStarted: return "check-started";
    case QV::kStateFault: return "fault";
    case QV::kStateSound: return "sound";
    case QV::kStateRepairStarted: return "repair-started";
    case QV::kStateRepairFailed: return "repair-failed";
    case QV::kStateRepairAllFailed: return "some-repairs-failed";
    case QV::kStateRepairAllSound: return "all-repaired";
    case QV::kStateToolMissing: return "tool-missing";
    case QV::kStateToolLaunched: return "tool-launched";
    case QV::kStateRepairNeedsRestart: return "repaired-restart-needed";
    default: return "?";
  }
}

const char* ItemName(int item) {
  static const char* const kNames[] = {"adapter-link", "ip-config", "dhcp-service", "dns",
                                       "hosts-file",   "proxy",     "web",          "pass"};
  return item >= 0 && item <= 7 ? kNames[item] : "?";
}

// Receives the records on the module's worker thread.
class ConsoleCallback : public QV::ILinkmendCallback {
 public:
  ConsoleCallback() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~ConsoleCallback() { CloseHandle(done_); }

  void OnProgress(QV::QVLinkmendData* data) override {
    const QV::ResultInfo& r = data->result;
    const QV::ProgressInfo& p = data->progress;
    std::printf("record kind=%d(%s) state=%d(%s) item=%d(%s) code=0x%x flags=0x%x tally=%d extra=%d "
                "percent=%d pace=%d last=%d\n",
                r.kind, KindName(r.kind), r.state, StateName(r.state), r.itemId, ItemName(r.itemId),
                static_cast<unsigned>(r.code), static_cast<unsigned>(r.flags), r.tally, r.extra, p.percent,
                p.pace, p.last ? 1 : 0);
    std::fflush(stdout);
    ++records_;
    if (r.kind == QV::kKindCheck && r.state == QV::kStateFault) ++faults_;
    if (r.kind == QV::kKindRepair && (r.state == QV::kStateRepairFailed || r.state == QV::kStateRepairNeedsRestart))
      ++failedRepairs_;
    const bool ends = p.last || r.kind == QV::kKindCheckStopped || r.kind == QV::kKindRepairStopped ||
                      r.kind == QV::kKindRepairAll || r.kind == QV::kKindStrongRepair;
    data->Release();
    if (ends) SetEvent(done_);
  }

  void BeginPass() {
    ResetEvent(done_);
    faults_ = 0;
    failedRepairs_ = 0;
  }
  bool WaitForPassEnd(DWORD milliseconds) { return WaitForSingleObject(done_, milliseconds) == WAIT_OBJECT_0; }
  int records() const { return records_; }
  int faults() const { return faults_; }
  int failedRepairs() const { return failedRepairs_; }

 private:
  HANDLE done_;
  volatile LONG records_ = 0;
  int faults_ = 0;
  int failedRepairs_ = 0;
};

std::wstring ModuleDirectory() {
  wchar_t path[MAX_PATH] = {0};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring directory(path, length);
  const size_t slash = directory.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : directory.substr(0, slash + 1);
}

int Usage() {
  std::fprintf(stderr, "usage: linkmend.exe check | repair | repair-all | strong | --mode N\n");
  return 2;
}

const DWORD kPassTimeoutMs = 10 * 60 * 1000;

// Starts a pass. A worker that has sent the last record of the previous pass may still be on its
// way out; Start refuses until it has left, so try again for a while.
bool StartPass(QV::ILinkmendModule* module, int mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (module->Start(mode)) return true;
    Sleep(50);
  }
  return false;
}

// Runs one pass and waits for its last record; returns false when it did not end in time. No
// Stop afterwards: a stop requested before the worker has left the pass would add a stop record.
// The module's final Release waits for the worker.
bool RunPass(QV::ILinkmendModule* module, ConsoleCallback& callback, int mode) {
  callback.BeginPass();
  std::printf("start mode=%d\n", mode);
  std::fflush(stdout);
  if (!StartPass(module, mode)) {
    std::printf("start refused\n");
    return false;
  }
  const bool passSendsRecords = mode == QV::kModeCheck || mode == QV::kModeRepair || mode == QV::kModeRepairAll ||
                                mode == QV::kModeStrongRepair;
  return !passSendsRecords || callback.WaitForPassEnd(kPassTimeoutMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  int mode = QV::kModeCheck;
  bool checkFirst = false;
  if (command == "check") {
    mode = QV::kModeCheck;
  } else if (command == "repair") {
    mode = QV::kModeRepair;
    checkFirst = true;
  } else if (command == "repair-all") {
    mode = QV::kModeRepairAll;
  } else if (command == "strong") {
    mode = QV::kModeStrongRepair;
  } else if (command == "--mode" && argc >= 3) {
    char* end = nullptr;
    mode = static_cast<int>(std::strtol(argv[2], &end, 10));
    if (end == argv[2] || *end != '\0') return Usage();
  } else {
    return Usage();
  }

  const std::wstring dllPath = ModuleDirectory() + L"Linkmend.dll";
  HMODULE dll = LoadLibraryW(dllPath.c_str());
  if (dll == nullptr) {
    std::fprintf(stderr, "cannot load Linkmend.dll: error %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  typedef bool (*CreateObjectFn)(const QV::LinkmendIid*, void**);
  CreateObjectFn create = reinterpret_cast<CreateObjectFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateObject")));
  void* object = nullptr;
  if (create == nullptr || !create(&QV::IID_ILinkmendModule, &object) || object == nullptr) {
    std::fprintf(stderr, "CreateObject failed\n");
    FreeLibrary(dll);
    return 1;
  }
  QV::ILinkmendModule* module = static_cast<QV::ILinkmendModule*>(object);
  ConsoleCallback callback;
  module->Initialize();
  module->SetCallback(&callback);

  bool ok = true;
  bool runPass = true;
  if (checkFirst) {
    ok = RunPass(module, callback, QV::kModeCheck);
    if (ok && callback.faults() == 0) {
      std::printf("nothing to repair\n");
      checkFirst = false;
      runPass = false;
    }
  }
  int faults = callback.faults();
  if (ok && runPass) ok = RunPass(module, callback, mode);
  if (mode == QV::kModeCheck) faults = callback.faults();

  std::printf("summary: command=%s records=%d faults=%d failed-repairs=%d result=%s\n", command.c_str(),
              callback.records(), faults, callback.failedRepairs(), ok ? "done" : "timed-out");
  module->Release();
  FreeLibrary(dll);
  return ok ? 0 : 1;
}
