// A host of Linkmend.dll as an integrator writes one: it loads the DLL, creates the module with
// its interface identifier, registers a callback, runs a check pass and a repair pass, stops the
// worker and makes the final Release. Along the way it checks what the interface promises and
// exits with 1 when a rule is broken (2 when the DLL cannot be used at all).
//
// Usage: msvc_host.exe [ITEM...]   the items the check pass must find faulty (default: any)
#include "console.h"
#include "kernel32.h"
#include "linkmend/linkmend.h"
#include "pass_recorder.h"

namespace {

typedef bool(__cdecl* CreateObjectFunction)(const QV::LinkmendIid* iid, void** out);

const DWORD kPassTimeoutMs = 120000;

class Rules {
 public:
  Rules() : broken_(0) {}
  void Expect(bool holds, const char* rule) {
    Line().Text(holds ? "ok      " : "BROKEN  ").Text(rule).Print();
    if (!holds) ++broken_;
  }
  int broken() const { return broken_; }

 private:
  int broken_;
};

// The item ids given on the command line, as a bit set (bit N for item N); -1 when none is given.
int32_t ExpectedFaultItems() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    for (++p; *p && *p != L'"'; ++p) {}
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  int32_t items = 0;
  bool any = false;
  while (*p) {
    if (*p >= L'0' && *p <= L'6') {
      items |= 1 << (*p - L'0');
      any = true;
    }
    ++p;
  }
  return any ? items : -1;
}

// Rules every record of a pass keeps, whatever the pass.
void CheckRecordOwnership(const PassRecorder& pass, DWORD hostThread, Rules& rules) {
  bool countOne = true, countsFollow = true, worker = true, oneWorker = true;
  for (int i = 0; i < pass.count() && i < PassRecorder::kCapacity; ++i) {
    const RecordSeen& r = pass.record(i);
    countOne = countOne && r.countOnArrival == 1;
    countsFollow = countsFollow && r.countAfterAddRef == 2 && r.countAfterRelease == 1 && r.countAfterFinal == 0;
    worker = worker && r.threadId != hostThread;
    oneWorker = oneWorker && r.threadId == pass.record(0).threadId;
  }
  rules.Expect(countOne, "each record arrives with reference count 1");
  rules.Expect(countsFollow, "AddRef and Release of a record count 2, 1 and 0 in the host's hands");
  rules.Expect(worker && oneWorker, "OnProgress runs on one worker thread, not on the host's");
  rules.Expect(!pass.overlapped(), "OnProgress calls never overlap");
  int marked = 0;
  for (int i = 0; i < pass.count() && i < PassRecorder::kCapacity; ++i) marked += pass.record(i).progress.last ? 1 : 0;
  rules.Expect(marked == 1, "exactly one record is marked last");
}

// The records up to the one marked last. Stop, called after it, sets the stop flag; a worker that
// has not yet passed its final test of the flag then sends one stop record after the last one.
int PassLength(const PassRecorder& pass) {
  for (int i = 0; i < pass.count() && i < PassRecorder::kCapacity; ++i) {
    if (pass.record(i).progress.last) return i + 1;
  }
  return pass.count();
}

void CheckAfterLast(const PassRecorder& pass, int32_t stopKind, int32_t faultsFound, Rules& rules) {
  const int after = pass.count() - PassLength(pass);
  bool onlyStop = after == 0;
  if (after == 1) {
    const QV::ResultInfo& stop = pass.record(pass.count() - 1).result;
    onlyStop = stop.kind == stopKind && stop.state == QV::kStateStopped && stop.itemId == QV::kPassItemId &&
               stop.tally == faultsFound && !pass.record(pass.count() - 1).progress.last;
  }
  rules.Expect(onlyStop, "after the record marked last, at most the stop record that Stop causes");
}

// Starts a pass, waits for its final record and stops the worker. False when the pass did not end.
bool RunPass(QV::ILinkmendModule* module, int32_t mode, PassRecorder& pass, Rules& rules) {
  pass.Begin();
  bool started = module->Start(mode);
  rules.Expect(started, mode == QV::kModeCheck ? "Start(0) starts a check pass" : "Start(2) starts a repair pass");
  if (!started) return false;
  if (mode == QV::kModeCheck) {
    // Every item's check takes at least a second, so the pass is still running.
    rules.Expect(!module->Start(mode), "Start while a pass runs is refused");
  }
  bool ended = pass.WaitForLast(kPassTimeoutMs);
  rules.Expect(ended, "the pass's final record arrives");
  // Stop joins the worker: when it returns, no code of the pass runs any more.
  module->Stop();
  return ended;
}

// The check pass: a started and a finished record per item, in item order, with the percent
// values of the check rule; returns the faults found (item and fault word, in order).
int CheckCheckPass(const PassRecorder& pass, QV::ResultInfo* faults, Rules& rules) {
  int found = 0;
  const int length = PassLength(pass);
  bool shape = length % 2 == 0 && length <= 14;
  for (int i = 0; shape && i + 1 < length; i += 2) {
    const QV::ResultInfo& started = pass.record(i).result;
    const QV::ResultInfo& finished = pass.record(i + 1).result;
    const int32_t item = i / 2;
    const int32_t base = item == 6 ? 98 : 8 + 16 * item;
    shape = started.kind == QV::kKindCheck && started.state == QV::kStateCheckStarted && started.itemId == item &&
            pass.record(i).progress.percent == base && finished.kind == QV::kKindCheck &&
            finished.itemId == item && pass.record(i + 1).progress.percent == (item == 6 ? 113 : base + 8);
    if (shape && finished.state == QV::kStateFault) {
      shape = finished.code != 0;
      faults[found++] = finished;
    } else {
      shape = shape && finished.state == QV::kStateSound && finished.code == 0;
    }
    shape = shape && finished.tally == found;
  }
  bool complete = length == 14 || (length == 2 && found == 1);
  rules.Expect(shape && complete,
               "check pass: started and finished record per item in order, fault words, tallies and percents");
  return found;
}

// The repair pass: a started and a finished record per fault of the check, in its order, each
// repair returning 0; the final record carries percent 100.
void CheckRepairPass(const PassRecorder& pass, const QV::ResultInfo* faults, int found, Rules& rules) {
  const int length = PassLength(pass);
  bool shape = length == 2 * found;
  for (int i = 0; shape && i < found; ++i) {
    const QV::ResultInfo& started = pass.record(2 * i).result;
    const QV::ResultInfo& finished = pass.record(2 * i + 1).result;
    shape = started.kind == QV::kKindRepair && started.state == QV::kStateRepairStarted &&
            started.itemId == faults[i].itemId && started.code == faults[i].code &&
            finished.kind == QV::kKindRepair && finished.itemId == faults[i].itemId &&
            finished.code == faults[i].code;
  }
  rules.Expect(shape, "repair pass: started and finished record per fault found, in the check's order");
  bool repaired = shape;
  for (int i = 0; repaired && i < found; ++i) {
    repaired = pass.record(2 * i + 1).result.state == QV::kStateSound && pass.record(2 * i + 1).result.tally == 0;
  }
  rules.Expect(repaired, "every repair returned 0");
  rules.Expect(length > 0 && pass.record(length - 1).progress.percent == 100,
               "the repair pass's final record carries percent 100");
}

int Run() {
  Rules rules;
  const DWORD hostThread = GetCurrentThreadId();
  const int32_t expectedFaults = ExpectedFaultItems();

  HMODULE dll = LoadLibraryW(L"Linkmend.dll");
  if (dll == nullptr) {
    Line().Text("Linkmend.dll cannot be loaded: error ").Number(static_cast<int32_t>(GetLastError())).Print();
    return 2;
  }
  CreateObjectFunction createObject = reinterpret_cast<CreateObjectFunction>(GetProcAddress(dll, "CreateObject"));
  if (createObject == nullptr) {
    Line().Text("Linkmend.dll exports no CreateObject").Print();
    return 2;
  }

  QV::LinkmendIid other = QV::IID_ILinkmendModule;
  other.data4[7] ^= 1;
  void* out = &other;
  rules.Expect(!createObject(&other, &out) && out == &other,
               "CreateObject refuses another interface identifier and leaves *out alone");
  out = nullptr;
  rules.Expect(createObject(&QV::IID_ILinkmendModule, &out) && out != nullptr,
               "CreateObject with the module's interface identifier gives a module");
  if (out == nullptr) return 1;
  QV::ILinkmendModule* module = static_cast<QV::ILinkmendModule*>(out);

  rules.Expect(module->GetRefCount() == 1, "a new module has reference count 1");
  module->AddRef();
  bool two = module->GetRefCount() == 2;
  module->Release();
  rules.Expect(two && module->GetRefCount() == 1, "AddRef and Release of the module count 2 and back to 1");
  rules.Expect(module->Initialize() == 0, "Initialize returns 0");

  PassRecorder pass;
  module->SetCallback(&pass);

  Line().Text("check pass").Print();
  QV::ResultInfo faults[7];
  int found = 0;
  if (RunPass(module, QV::kModeCheck, pass, rules)) {
    CheckRecordOwnership(pass, hostThread, rules);
    found = CheckCheckPass(pass, faults, rules);
    CheckAfterLast(pass, QV::kKindCheckStopped, found, rules);
  }
  int32_t faultItems = 0;
  for (int i = 0; i < found; ++i) faultItems |= 1 << faults[i].itemId;
  if (expectedFaults >= 0) {
    rules.Expect(faultItems == expectedFaults, "the check pass finds faults in exactly the items named");
  }

  if (found > 0) {
    Line().Text("repair pass").Print();
    if (RunPass(module, QV::kModeRepair, pass, rules)) {
      CheckRecordOwnership(pass, hostThread, rules);
      CheckRepairPass(pass, faults, found, rules);
      CheckAfterLast(pass, QV::kKindRepairStopped, 0, rules);
    }
  }

  // No pass runs (Stop has joined the worker), so the final Release destroys the module and no
  // code of the DLL runs afterwards: the DLL may be unloaded.
  module->SetCallback(nullptr);
  module->Release();
  rules.Expect(FreeLibrary(dll) != 0, "the DLL unloads after the final Release");

  if (rules.broken() == 0) {
    Line().Text("all rules hold").Print();
  } else {
    Line().Text("rules broken: ").Number(rules.broken()).Print();
  }
  return rules.broken() == 0 ? 0 : 1;
}

}  // namespace

// Entry point of a program without the C runtime (linked with /entry:HostMain).
extern "C" void __cdecl HostMain() { ExitProcess(static_cast<unsigned>(Run())); }
