// The simulated machine's program launching: a recorder of every ShellExecuteW call, and the
// files whose existence PathFileExistsW reports.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "os/shell.h"

namespace os {
namespace sim {

class SimKernel;

class SimShell final : public Shell {
 public:
  struct Launch {
    std::wstring verb;
    std::wstring file;
    std::optional<std::wstring> parameters;
    std::optional<std::wstring> directory;
    int showCommand;
  };

  explicit SimShell(SimKernel& kernel) : kernel_(kernel) {}

  std::uintptr_t ShellExecute(const std::wstring& verb, const std::wstring& file,
                              const std::optional<std::wstring>& parameters,
                              const std::optional<std::wstring>& directory, int showCommand) override;
  bool PathFileExists(const std::wstring& path) override;

  // Set-up: a file that exists (case-insensitive path); launching it succeeds.
  void AddFile(const std::wstring& path);

  // Every ShellExecuteW call, in order.
  std::vector<Launch> launches();
  // "file parameters" of every call, for short expectations.
  std::vector<std::wstring> commandLines();

 private:
  SimKernel& kernel_;
  std::mutex lock_;
  std::set<std::wstring> files_;  // folded
  std::vector<Launch> launches_;
};

}  // namespace sim
}  // namespace os
