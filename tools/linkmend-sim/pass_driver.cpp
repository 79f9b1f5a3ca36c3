#include "pass_driver.h"

#include <chrono>
#include <thread>

#include "driver/command_driver.h"
#include "linkmend/linkmend.h"
#include "os/machine.h"

namespace linkmend_sim {
namespace {

// The end of a pass is an event of the simulated machine, so that the waiting thread counts as
// blocked and the virtual clock moves on. A refused Start is retried in real time: the simulated
// clock stays where the pass ended, so the next pass starts at the same simulated time on every
// run.
class VirtualClockWaiting final : public QV::driver::PassWaiting {
 public:
  VirtualClockWaiting() : machine_(os::CurrentMachine()), ended_(machine_.sync().CreateEvent(true, false)) {}
  ~VirtualClockWaiting() { machine_.sync().CloseHandle(ended_); }
  VirtualClockWaiting(const VirtualClockWaiting&) = delete;
  VirtualClockWaiting& operator=(const VirtualClockWaiting&) = delete;

  uint32_t Now() override { return machine_.clock().GetTickCount(); }
  void Arm() override {
    machine_.sync().ResetEvent(ended_);
    // Generous: on a loaded machine under a sanitizer the worker may take a while to leave.
    retryDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  }
  void Signal() override { machine_.sync().SetEvent(ended_); }
  bool WaitForEnd() override { return machine_.sync().WaitForSingleObject(ended_, os::kInfinite) == os::kWaitObject0; }
  bool WaitBeforeRetry() override {
    if (std::chrono::steady_clock::now() > retryDeadline_) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return true;
  }

 private:
  os::Machine& machine_;
  const os::Handle ended_;
  std::chrono::steady_clock::time_point retryDeadline_;
};

QV::ILinkmendModule* CreateModule() {
  void* object = nullptr;
  if (!::CreateObject(&QV::IID_ILinkmendModule, &object)) return nullptr;
  return static_cast<QV::ILinkmendModule*>(object);
}

}  // namespace

void RunCommand(const QV::driver::CommandRequest& request, QV::report::Run* run,
                QV::driver::RecordObserver* observer) {
  VirtualClockWaiting waiting;
  QV::driver::CommandDriver driver(waiting, observer);
  QV::ILinkmendModule* module = CreateModule();
  if (module == nullptr) {
    run->command = QV::driver::CommandTitle(request);
    return;
  }
  module->Initialize();
  module->SetCallback(&driver);
  driver.Run(request, module, run);
  // The final Release waits for the worker; no record arrives after it.
  module->Release();
}

}  // namespace linkmend_sim
