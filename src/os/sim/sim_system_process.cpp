// The simulated process: its id, the local time and module names.
#include "os/sim/sim_system.h"

#include "os/sim/sim_kernel.h"

namespace os {
namespace sim {

std::uint32_t SimSystem::GetCurrentProcessId() {
  std::lock_guard<std::mutex> hold(lock_);
  return pid_;
}

void SimSystem::GetLocalTime(LocalTime* time) {
  std::lock_guard<std::mutex> hold(lock_);
  *time = time_;
}

// Only a null handle, the executable's handle or the module's own handle resolve to a path. Any
// other handle, or a path that was set empty, leaves name empty and fails with
// ERROR_MOD_NOT_FOUND.
std::uint32_t SimSystem::GetModuleFileName(ModuleHandle module, std::uint32_t capacity, std::wstring* path) {
  std::lock_guard<std::mutex> hold(lock_);
  std::wstring name;
  if (module == nullptr || module == ExecutableModule()) {
    name = executable_;
  } else if (module == OwnModule()) {
    name = module_;
  }
  if (name.empty()) {
    kernel_.SetLastError(kErrorModNotFound);
    return 0;
  }
  if (capacity == 0) {
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  // Example: a 10-character name with capacity 10 copies 9 characters and returns 10. With
  // capacity 11 the whole name is copied and 10 is returned.
  if (name.size() >= capacity) {
    // Cut to fill the buffer, terminator included, as Windows does.
    *path = name.substr(0, capacity - 1);
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return capacity;
  }
  *path = name;
  // Success sets the last error explicitly, so an error left by an earlier call never reaches the
  // caller.
  kernel_.SetLastError(kErrorSuccess);
  return static_cast<std::uint32_t>(name.size());
}

ModuleHandle SimSystem::GetModuleOfAddress(const void* address) {
  std::lock_guard<std::mutex> hold(lock_);
  // Any non-null address maps to the module's own handle, with no range check. Only null gives no
  // module.
  return address == nullptr ? nullptr : OwnModule();
}

void SimSystem::SetProcessId(std::uint32_t pid) {
  std::lock_guard<std::mutex> hold(lock_);
  pid_ = pid;
}

void SimSystem::SetLocalTime(const LocalTime& time) {
  std::lock_guard<std::mutex> hold(lock_);
  time_ = time;
}

void SimSystem::SetExecutablePath(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  executable_ = path;
}

void SimSystem::SetModulePath(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  module_ = path;
}

}  // namespace sim
}  // namespace os
