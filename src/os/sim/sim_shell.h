// The simulated machine's program launching: a recorder of every ShellExecuteW call. Whether a
// program or path exists is what the simulated disk says; a program runner, when one is set,
// carries out each program that starts.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/shell.h"

namespace os {
namespace sim {

class SimKernel;
class SimFiles;

class SimShell final : public Shell {
 public:
  struct Launch {
    std::wstring verb;
    std::wstring file;
    std::optional<std::wstring> parameters;
    std::optional<std::wstring> directory;
    int showCommand;
    // What the program did, as its runner tells (nullopt: recorded only).
    std::optional<std::wstring> outcome;
  };
  // Carries out a program that started; what it did, or nullopt for a program it does not run.
  using ProgramRunner = std::function<std::optional<std::wstring>(const Launch& launch)>;

  SimShell(SimKernel& kernel, SimFiles& files) : kernel_(kernel), files_(files) {}

  std::uintptr_t ShellExecute(const std::wstring& verb, const std::wstring& file,
                              const std::optional<std::wstring>& parameters,
                              const std::optional<std::wstring>& directory, int showCommand) override;
  bool PathFileExists(const std::wstring& path) override;

  // Set-up: an empty file on the simulated disk; launching it succeeds.
  void AddFile(const std::wstring& path);
  // Every later launch fails as ShellExecuteW does when the system refuses it: result 5
  // (SE_ERR_ACCESSDENIED) and ERROR_ACCESS_DENIED. The call is still recorded.
  void FailLaunches();
  // Every later launch that succeeds is handed to runner once it is recorded.
  void SetProgramRunner(ProgramRunner runner);

  // Every ShellExecuteW call, in order.
  std::vector<Launch> launches();
  // "file parameters" of every call, for short expectations.
  std::vector<std::wstring> commandLines();
  // Forgets the calls made so far (for runs that reuse one machine).
  void ClearLaunches();

 private:
  bool Exists(const std::wstring& path);

  SimKernel& kernel_;
  SimFiles& files_;
  std::mutex lock_;
  std::vector<Launch> launches_;
  bool failLaunches_ = false;
  ProgramRunner runner_;
};

}  // namespace sim
}  // namespace os
