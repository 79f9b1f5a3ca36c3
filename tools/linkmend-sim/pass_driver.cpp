#include "pass_driver.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "os/machine.h"

namespace linkmend_sim {
namespace {

// Receives the records on the module's worker thread and signals the end of a pass through an
// event of the simulated machine, so that the waiting host thread counts as blocked.
class ReplayCallback final : public QV::ILinkmendCallback {
 public:
  explicit ReplayCallback(os::Handle passEnded) : passEnded_(passEnded) {}

  void OnProgress(QV::QVLinkmendData* data) override {
    os::Machine& machine = os::CurrentMachine();
    const QV::ResultInfo result = data->result;
    const QV::ProgressInfo progress = data->progress;
    data->Release();
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (pass_ != nullptr) pass_->records.push_back(SeenRecord{result, progress, machine.clock().GetTickCount()});
    }
    const bool ends = progress.last || result.kind == QV::kKindCheckStopped || result.kind == QV::kKindRepairStopped ||
                      result.kind == QV::kKindRepairAll || result.kind == QV::kKindStrongRepair;
    if (ends) machine.sync().SetEvent(passEnded_);
  }

  void Collect(PassRecords* pass) {
    std::lock_guard<std::mutex> hold(lock_);
    pass_ = pass;
  }

 private:
  os::Handle passEnded_;
  std::mutex lock_;
  PassRecords* pass_ = nullptr;
};

QV::ILinkmendModule* CreateModule() {
  void* object = nullptr;
  if (!::CreateObject(&QV::IID_ILinkmendModule, &object)) return nullptr;
  return static_cast<QV::ILinkmendModule*>(object);
}

// A worker that has sent the last record of the previous pass may still be on its way out, and
// Start refuses until it has left. The retries wait in real time: the simulated clock stays where
// the pass ended, so the next pass starts at the same simulated time on every run.
bool StartPass(QV::ILinkmendModule* module, int mode) {
  // Generous: on a loaded machine under a sanitizer the worker may take a while to leave.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (module->Start(mode)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// One module object, made through CreateObject and released when the session ends.
class ModuleSession {
 public:
  ModuleSession()
      : machine_(os::CurrentMachine()), passEnded_(machine_.sync().CreateEvent(true, false)), callback_(passEnded_),
        module_(CreateModule()) {
    if (module_ == nullptr) return;
    module_->Initialize();
    module_->SetCallback(&callback_);
  }
  ~ModuleSession() {
    // The final Release waits for the worker; no record arrives after it.
    if (module_ != nullptr) module_->Release();
    callback_.Collect(nullptr);
    machine_.sync().CloseHandle(passEnded_);
  }
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  const PassRecords& Run(int mode, std::vector<PassRecords>* passes) {
    passes->push_back(PassRecords());
    PassRecords& pass = passes->back();
    pass.mode = mode;
    if (module_ == nullptr) return pass;
    callback_.Collect(&pass);
    machine_.sync().ResetEvent(passEnded_);
    pass.startTick = machine_.clock().GetTickCount();
    pass.started = StartPass(module_, mode);
    if (pass.started) machine_.sync().WaitForSingleObject(passEnded_, os::kInfinite);
    pass.endTick = machine_.clock().GetTickCount();
    callback_.Collect(nullptr);
    return pass;
  }

 private:
  os::Machine& machine_;
  const os::Handle passEnded_;
  ReplayCallback callback_;
  QV::ILinkmendModule* const module_;
};

int CheckFaults(const PassRecords& pass) {
  int faults = 0;
  for (const SeenRecord& record : pass.records) {
    if (record.result.kind == QV::kKindCheck && record.result.state == QV::kStateFault) ++faults;
  }
  return faults;
}

}  // namespace

bool RunCommand(const std::string& command, std::vector<PassRecords>* passes) {
  const bool checkAndRepair = command == "fix" || command == "repair";
  if (!checkAndRepair && command != "check" && command != "repair-all" && command != "strong") return false;
  passes->reserve(3);
  ModuleSession session;
  if (command == "check" || checkAndRepair) {
    const PassRecords& check = session.Run(QV::kModeCheck, passes);
    if (!checkAndRepair || !check.started || CheckFaults(check) == 0) return true;
    const PassRecords& repair = session.Run(QV::kModeRepair, passes);
    if (command == "fix" && repair.started) session.Run(QV::kModeCheck, passes);
  } else if (command == "repair-all") {
    session.Run(QV::kModeRepairAll, passes);
  } else {
    session.Run(QV::kModeStrongRepair, passes);
  }
  return true;
}

}  // namespace linkmend_sim
