// The OS seam: the only door from the module to the operating system. Operating system
// independent code only; a backend per platform implements it (os/win32, os/sim).
#pragma once

#include "os/clock.h"
#include "os/registry.h"
#include "os/services.h"
#include "os/network.h"
#include "os/web.h"
#include "os/internet_options.h"
#include "os/shell.h"
#include "os/files.h"
#include "os/text.h"
#include "os/system.h"
#include "os/version.h"
#include "os/sync.h"

namespace os {

class Machine {
 public:
  virtual ~Machine() = default;
  virtual Sync& sync() = 0;
  virtual Clock& clock() = 0;
  virtual Registry& registry() = 0;
  virtual Services& services() = 0;
  virtual Network& network() = 0;
  virtual Web& web() = 0;
  virtual InternetOptions& internet() = 0;
  virtual Shell& shell() = 0;
  virtual Files& files() = 0;
  virtual Text& text() = 0;
  // The process services, which a backend implements in one object; callers take the part
  // they need.
  virtual ProcessServices& processServices() = 0;
  Process& process() { return processServices(); }
  Environment& environment() { return processServices(); }
  Libraries& libraries() { return processServices(); }
  CrashGuard& crashGuard() { return processServices(); }
  ShellFolders& shellFolders() { return processServices(); }
  Security& security() { return processServices(); }
  Com& com() { return processServices(); }
  virtual Version& version() = 0;
};

// The process's machine: the native backend on Windows, a default simulated machine elsewhere,
// unless a test has installed its own.
Machine& CurrentMachine();

// The backend's default machine, a function-local static (defined by the backend).
Machine& DefaultMachine();

namespace testing {

// Installs machine as the current one (null restores the default). Used by
// ScopedMachineForTesting only.
void SetCurrentMachine(Machine* machine);

// Process-wide state of the module registers its reset here when it is first created; the
// test guard runs every reset on entry and on exit, so no state outlives its test's machine.
using StateReset = void (*)();
void RegisterStateReset(StateReset reset);
void RunStateResets();

}  // namespace testing
}  // namespace os
