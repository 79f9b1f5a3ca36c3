// The simulated shell's special folders: the application-data folder, as an item list the
// caller frees.
#include "os/sim/sim_system.h"

#include <algorithm>
#include <cwchar>

namespace os {
namespace sim {

std::int32_t SimSystem::CallShGetSpecialFolderLocation(EntryPoint fn, int folder, ItemList* list) {
  if (!EnterCall(fn, "SHGetSpecialFolderLocation")) return kEFail;
  std::lock_guard<std::mutex> hold(lock_);
  // Only the application-data folder is known, and only while a path is set. The item list is a
  // fake allocation from the counter the SIDs also use.
  if (folder != kCsidlAppData || !appData_) return kEFail;
  const std::uintptr_t allocation = nextAllocation_;
  nextAllocation_ += 16;
  allocations_.insert(allocation);
  *list = reinterpret_cast<ItemList>(allocation);
  return 0;
}

bool SimSystem::CallShGetPathFromIdList(EntryPoint fn, ItemList list, wchar_t* path) {
  if (!EnterCall(fn, "SHGetPathFromIDListW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (allocations_.count(reinterpret_cast<std::uintptr_t>(list)) == 0 || !appData_) return false;
  // At most 259 characters plus the terminator are written, so path must hold 260. Example: a
  // 300-character folder is cut to its first 259 characters.
  const std::size_t count = std::min<std::size_t>(appData_->size(), 259);
  std::wmemcpy(path, appData_->data(), count);
  path[count] = L'\0';
  return true;
}

void SimSystem::CallCoTaskMemFree(EntryPoint fn, void* memory) {
  if (!EnterCall(fn, "CoTaskMemFree")) return;
  std::lock_guard<std::mutex> hold(lock_);
  // Once freed, the list fails in SHGetPathFromIDListW. An unrecorded pointer is ignored.
  allocations_.erase(reinterpret_cast<std::uintptr_t>(memory));
}

void SimSystem::SetAppDataFolder(const std::optional<std::wstring>& path) {
  std::lock_guard<std::mutex> hold(lock_);
  appData_ = path;
}

}  // namespace sim
}  // namespace os
