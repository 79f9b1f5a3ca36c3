// Libraries of the simulated machine and their entry points: loading, lookups, and the calls
// made through looked-up entry points, which a test can make fail or raise.
#include "os/sim/sim_system.h"

#include <algorithm>

#include "os/sim/sim_fold.h"
#include "os/sim/sim_kernel.h"

namespace os {
namespace sim {
namespace {

// Entry point tokens are kEntryBase + 16 * (i + 1) for entries_[i], so the first entry looked up
// gets 0x20010 and no token equals kEntryBase.
constexpr std::uintptr_t kEntryBase = 0x20000;

// The Windows loader's answer for a bare name: "name" and "name.dll" are the same library.
std::wstring LibraryKey(const std::wstring& name) {
  std::wstring key = FoldName(name);
  // A name with no dot gets ".DLL", so "mlang" and "MLANG.DLL" give the same key, both for lookups
  // and for failingLoads_.
  if (key.find(L'.') == std::wstring::npos) key += L".DLL";
  return key;
}

// Whether a library's name is the one of key (a LibraryKey), without building the name's key.
bool IsLibrary(const std::wstring& name, const std::wstring& key) {
  const bool bare = name.find(L'.') == std::wstring::npos;
  // A bare library name matches only a key four characters longer that ends in ".DLL"; a dotted
  // name must match the key's length exactly, folded character by character.
  if (name.size() + (bare ? 4 : 0) != key.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (FoldChar(name[i]) != key[i]) return false;
  }
  return !bare || key.compare(name.size(), 4, L".DLL") == 0;
}

}  // namespace

SimSystem::Library* SimSystem::FindLibraryLocked(const std::wstring& name) {
  const std::wstring key = LibraryKey(name);
  for (Library& library : libraries_) {
    if (IsLibrary(library.name, key)) return &library;
  }
  return nullptr;
}

ModuleHandle SimSystem::LoadLibrary(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  Library* library = FindLibraryLocked(name);
  // A known library whose key is in failingLoads_ fails as a missing module, and its load count
  // stays unchanged.
  if (library == nullptr || failingLoads_.count(LibraryKey(name)) != 0) {
    kernel_.SetLastError(kErrorModNotFound);
    return nullptr;
  }
  ++library->loads;
  kernel_.SetLastError(kErrorSuccess);
  return reinterpret_cast<ModuleHandle>(library->handle);
}

EntryPoint SimSystem::GetProcAddress(ModuleHandle module, const char* name) {
  std::lock_guard<std::mutex> hold(lock_);
  for (const Library& library : libraries_) {
    // Modules are matched by the handle stored with each library; a handle that belongs to no
    // library gives the invalid-handle error.
    if (reinterpret_cast<ModuleHandle>(library.handle) != module) continue;
    // Entries marked missing stay in entries, so RemoveEntryPoint hides them from lookup and
    // AddEntryPoint restores them.
    if (name == nullptr || library.entries.count(name) == 0 || library.missing.count(name) != 0) {
      kernel_.SetLastError(kErrorProcNotFound);
      return nullptr;
    }
    // A pair looked up before gets back its first token. entries_ is only appended to, so a token
    // keeps working in EnterCall after its entry is removed.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == library.name && entries_[i].second == name) {
        return reinterpret_cast<EntryPoint>(kEntryBase + 16 * (i + 1));
      }
    }
    entries_.emplace_back(library.name, name);
    kernel_.SetLastError(kErrorSuccess);
    return reinterpret_cast<EntryPoint>(kEntryBase + 16 * entries_.size());
  }
  kernel_.SetLastError(kErrorInvalidHandle);
  return nullptr;
}

bool SimSystem::EnterCall(EntryPoint fn, const char* entry) {
  bool raise = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(fn);
    // This reverses the token formula: 0x20010 gives index 1, the first entry. Only the entry name
    // is compared, not the library.
    const std::size_t index = (value - kEntryBase) / 16;
    if (value <= kEntryBase || index == 0 || index > entries_.size() || entries_[index - 1].second != entry) {
      calls_.push_back(std::string("wrong entry point for ") + entry);
      return false;
    }
    calls_.push_back(entry);
    // Raising takes priority over failing, and the call is logged either way before it returns or
    // throws.
    raise = raising_.count(entry) != 0;
    if (!raise && failing_.count(entry) != 0) return false;
  }
  // The exception is thrown after the lock scope ends; only CallGuarded catches it.
  if (raise) throw RaisedException();
  return true;
}

void SimSystem::RemoveLibrary(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  const std::wstring key = LibraryKey(name);
  // Removed libraries drop out of loads and lookups. The handles of the others do not change,
  // because each handle is stored with its library.
  libraries_.erase(std::remove_if(libraries_.begin(), libraries_.end(),
                                  [&key](const Library& library) { return IsLibrary(library.name, key); }),
                   libraries_.end());
}

// The failure is keyed the same way as LoadLibrary's names, so turning it off with any spelling of
// the same library undoes it.
void SimSystem::FailLibraryLoad(const std::wstring& name, bool fail) {
  std::lock_guard<std::mutex> hold(lock_);
  if (fail) {
    failingLoads_.insert(LibraryKey(name));
  } else {
    failingLoads_.erase(LibraryKey(name));
  }
}

void SimSystem::AddEntryPoint(const std::wstring& library, const std::string& entry) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Library* found = FindLibraryLocked(library)) {
    found->entries.insert(entry);
    found->missing.erase(entry);
  }
}

void SimSystem::RemoveEntryPoint(const std::wstring& library, const std::string& entry) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Library* found = FindLibraryLocked(library)) found->missing.insert(entry);
}

void SimSystem::FailEntryPoint(const std::string& entry) {
  std::lock_guard<std::mutex> hold(lock_);
  failing_.insert(entry);
}

void SimSystem::RaiseInEntryPoint(const std::string& entry) {
  std::lock_guard<std::mutex> hold(lock_);
  raising_.insert(entry);
}

std::size_t SimSystem::LoadCount(const std::wstring& library) {
  std::lock_guard<std::mutex> hold(lock_);
  Library* found = FindLibraryLocked(library);
  return found != nullptr ? found->loads : 0;
}

std::vector<std::string> SimSystem::CallsMade() {
  std::lock_guard<std::mutex> hold(lock_);
  return calls_;
}

}  // namespace sim
}  // namespace os
