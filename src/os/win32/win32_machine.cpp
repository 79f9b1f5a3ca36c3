// The native backend: the process's machine on Windows.
#include "os/machine.h"
#include "os/win32/win32_clock.h"
#include "os/win32/win32_registry.h"
#include "os/win32/win32_services.h"
#include "os/win32/win32_network.h"
#include "os/win32/win32_web.h"
#include "os/win32/win32_internet_options.h"
#include "os/win32/win32_shell.h"
#include "os/win32/win32_files.h"
#include "os/win32/win32_text.h"
#include "os/win32/win32_system.h"
#include "os/win32/win32_version.h"
#include "os/win32/win32_sync.h"

namespace os {
namespace win32 {
namespace {

// Holds one object of each Windows backend as a member and returns references to them, so all
// callers of one machine share these objects; processServices() hands out the Win32System member.
class Win32Machine final : public Machine {
 public:
  Sync& sync() override { return sync_; }
  Clock& clock() override { return clock_; }
  Registry& registry() override { return registry_; }
  Services& services() override { return services_; }
  Network& network() override { return network_; }
  Web& web() override { return web_; }
  InternetOptions& internet() override { return internet_; }
  Shell& shell() override { return shell_; }
  Files& files() override { return files_; }
  Text& text() override { return text_; }
  ProcessServices& processServices() override { return system_; }
  Version& version() override { return version_; }

 private:
  Win32Sync sync_;
  Win32Clock clock_;
  Win32Registry registry_;
  Win32Services services_;
  Win32Network network_;
  Win32Web web_;
  Win32InternetOptions internet_;
  Win32Shell shell_;
  Win32Files files_;
  Win32Text text_;
  Win32System system_;
  Win32Version version_;
};

}  // namespace
}  // namespace win32

// A function-local static is built on the first call under the language's thread-safe
// initialization and destroyed at process exit; every call returns the same machine, so its
// members are never rebuilt.
Machine& DefaultMachine() {
  static win32::Win32Machine machine;
  return machine;
}

}  // namespace os
