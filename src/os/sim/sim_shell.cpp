/*
 * Implements the simulated shell launcher. ShellExecute records every call first, then refuses it
 * when launches are set to fail, then checks the file on the simulated disk, and only then hands
 * it to the program runner. The recorder's lock guards the launch list, the fail flag and the
 * runner. The runner runs outside the lock, and its outcome is written back into the recorded
 * launch by position.
 */
#include "os/sim/sim_shell.h"

#include "os/sim/sim_files.h"
#include "os/sim/sim_kernel.h"
#include "os/types.h"

#include <utility>

namespace os {
namespace sim {

std::uintptr_t SimShell::ShellExecute(const std::wstring& verb, const std::wstring& file,
                                      const std::optional<std::wstring>& parameters,
                                      const std::optional<std::wstring>& directory, int showCommand) {
  Launch launch{verb, file, parameters, directory, showCommand, std::nullopt};
  ProgramRunner runner;
  std::size_t position = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    launches_.push_back(launch);
    // The index lets the outcome be stored after the lock is released and taken again.
    position = launches_.size() - 1;
    if (failLaunches_) {
      kernel_.SetLastError(kErrorAccessDenied);
      return 5;  // SE_ERR_ACCESSDENIED
    }
    runner = runner_;
  }
  // A missing file still leaves its launch recorded, with no outcome.
  if (!Exists(file)) {
    kernel_.SetLastError(kErrorFileNotFound);
    return 2;  // SE_ERR_FNF
  }
  if (runner) {
    // The runner changes other parts of the machine; the recorder's lock is not held meanwhile.
    const std::optional<std::wstring> outcome = runner(launch);
    std::lock_guard<std::mutex> hold(lock_);
    // The check skips the write when ClearLaunches shortened the list while the runner ran.
    if (position < launches_.size()) launches_[position].outcome = outcome;
  }
  // Any result above 32 means success to ShellExecuteW callers.
  return 42;
}

void SimShell::SetProgramRunner(ProgramRunner runner) {
  std::lock_guard<std::mutex> hold(lock_);
  runner_ = std::move(runner);
}

void SimShell::FailLaunches() {
  std::lock_guard<std::mutex> hold(lock_);
  failLaunches_ = true;
}

bool SimShell::Exists(const std::wstring& path) { return files_.GetFileAttributes(path) != kInvalidFileAttributes; }

bool SimShell::PathFileExists(const std::wstring& path) {
  if (Exists(path)) return true;
  kernel_.SetLastError(kErrorFileNotFound);
  return false;
}

void SimShell::AddFile(const std::wstring& path) { files_.PutFile(path, std::string()); }

void SimShell::ClearLaunches() {
  std::lock_guard<std::mutex> hold(lock_);
  launches_.clear();
}

std::vector<SimShell::Launch> SimShell::launches() {
  std::lock_guard<std::mutex> hold(lock_);
  return launches_;
}

std::vector<std::wstring> SimShell::commandLines() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::wstring> lines;
  // A launch without parameters gives the file followed by a single space.
  for (const Launch& launch : launches_) lines.push_back(launch.file + L" " + launch.parameters.value_or(L""));
  return lines;
}

}  // namespace sim
}  // namespace os
