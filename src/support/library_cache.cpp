#include "support/library_cache.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "os/machine.h"
#include "support/sync_guards.h"
#include "support/text_util.h"

namespace QV {
namespace {

struct LibraryCache {
  std::unique_ptr<os::CriticalSection> lock;
  std::vector<std::pair<std::wstring, os::ModuleHandle>> entries;
};

// Created on first use and destroyed when the module is unloaded, without unloading the
// libraries; the test guard's reset drops it the same way, so no cache outlives the machine that
// loaded its libraries.
std::mutex& CreationLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<LibraryCache>& CacheSlot() {
  static std::unique_ptr<LibraryCache> cache;
  return cache;
}

void ResetCache() {
  std::lock_guard<std::mutex> hold(CreationLock());
  CacheSlot().reset();
}

LibraryCache& Cache() {
  std::lock_guard<std::mutex> hold(CreationLock());
  if (CacheSlot() == nullptr) {
    os::testing::RegisterStateReset(&ResetCache);
    auto cache = std::make_unique<LibraryCache>();
    cache->lock = os::CurrentMachine().sync().NewCriticalSection();
    CacheSlot() = std::move(cache);
  }
  return *CacheSlot();
}

os::ModuleHandle FindLocked(const LibraryCache& cache, const std::wstring& name) {
  for (const auto& entry : cache.entries) {
    if (EqualsNoCase(entry.first.c_str(), name.c_str())) return entry.second;
  }
  return nullptr;
}

}  // namespace

os::ModuleHandle LoadLibraryCached(const std::wstring& name) {
  if (name.empty()) return nullptr;
  LibraryCache& cache = Cache();
  {
    CriticalSectionGuard guard(cache.lock.get());
    if (os::ModuleHandle found = FindLocked(cache, name)) return found;
  }
  // Loading runs outside the lock: two threads that miss together may both load and both append;
  // the first entry answers later lookups.
  os::ModuleHandle module = os::CurrentMachine().libraries().LoadLibrary(name);
  if (module == nullptr) return nullptr;
  CriticalSectionGuard guard(cache.lock.get());
  cache.entries.emplace_back(name, module);
  return module;
}

os::EntryPoint LookUpEntryPoint(const std::wstring& library, const char* function) {
  os::ModuleHandle module = LoadLibraryCached(library);
  if (module == nullptr) return nullptr;
  return os::CurrentMachine().libraries().GetProcAddress(module, function);
}

}  // namespace QV
