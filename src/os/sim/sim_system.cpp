#include "os/sim/sim_system.h"

#include <algorithm>
#include <cwchar>

#include "os/sim/sim_kernel.h"
#include "os/text.h"

namespace os {
namespace sim {
namespace {

constexpr std::uintptr_t kEntryBase = 0x20000;

std::wstring Fold(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

// The Windows loader's answer for a bare name: "name" and "name.dll" are the same library.
std::wstring LibraryKey(const std::wstring& name) {
  std::wstring key = Fold(name);
  if (key.find(L'.') == std::wstring::npos) key += L".DLL";
  return key;
}

constexpr Guid kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool MultiLanguageInterface(const Guid& iid) {
  return iid == kIidIUnknown || iid == kIidIMultiLanguage || iid == kIidIMultiLanguage2 || iid == kIidIMultiLanguage3;
}

}  // namespace

SimSystem::SimSystem(SimKernel& kernel) : kernel_(kernel) {
  time_ = LocalTime{2024, 3, 6, 9, 14, 3, 7, 250};
  // The system libraries and the entry points the module looks up in them.
  const std::vector<std::pair<const wchar_t*, std::set<std::string>>> known = {
      {L"kernel32.dll", {"IsWow64Process", "GetNativeSystemInfo", "GetSystemDirectoryW"}},
      {L"advapi32.dll",
       {"InitializeSecurityDescriptor", "AllocateAndInitializeSid", "FreeSid", "InitializeAcl", "AddAccessAllowedAce",
        "SetSecurityDescriptorDacl"}},
      {L"shell32.dll", {"SHGetSpecialFolderLocation", "SHGetPathFromIDListW", "ShellExecuteW"}},
      {L"ole32.dll", {"CoTaskMemFree", "CoInitialize", "CoInitializeEx", "CoUninitialize", "CoCreateInstance"}},
      {L"dnsapi.dll", {"DnsFlushResolverCache"}},
      {L"wininet.dll", {"InternetQueryOptionW", "InternetSetOptionW"}},
      {L"winhttp.dll", {}},
      {L"iphlpapi.dll", {}},
      {L"mprapi.dll", {"MprConfigServerConnect", "MprConfigServerDisconnect", "MprConfigGetFriendlyName"}},
      {L"version.dll", {"GetFileVersionInfoSizeW", "GetFileVersionInfoW", "VerQueryValueW"}},
      {L"ws2_32.dll", {}},
      {L"shlwapi.dll", {}},
      {L"mlang.dll", {}},
      {L"ntdll.dll", {"RtlGetVersion"}},
  };
  std::uintptr_t handle = 0x70000000;
  for (const auto& library : known) {
    libraries_.push_back(Library{library.first, handle, library.second, {}, 0});
    handle += 0x100000;
  }
  SetEnvironmentVariable(L"APPDATA", std::wstring(L"C:\\Users\\user\\AppData\\Roaming"));
  SetEnvironmentVariable(L"SystemRoot", std::wstring(L"C:\\Windows"));
  SetEnvironmentVariable(L"windir", std::wstring(L"C:\\Windows"));
  SetEnvironmentVariable(L"ProgramFiles", std::wstring(L"C:\\Program Files"));
  SetEnvironmentVariable(L"TEMP", std::wstring(L"C:\\Users\\user\\AppData\\Local\\Temp"));
}

std::uint32_t SimSystem::GetCurrentProcessId() {
  std::lock_guard<std::mutex> hold(lock_);
  return pid_;
}

void SimSystem::GetLocalTime(LocalTime* time) {
  std::lock_guard<std::mutex> hold(lock_);
  *time = time_;
}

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
  if (name.size() >= capacity) {
    // Cut to fill the buffer, terminator included, as Windows does.
    *path = name.substr(0, capacity - 1);
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return capacity;
  }
  *path = name;
  kernel_.SetLastError(kErrorSuccess);
  return static_cast<std::uint32_t>(name.size());
}

ModuleHandle SimSystem::GetModuleOfAddress(const void* address) {
  std::lock_guard<std::mutex> hold(lock_);
  return address == nullptr ? nullptr : OwnModule();
}

std::uint32_t SimSystem::GetEnvironmentVariable(const std::wstring& name, std::uint32_t capacity,
                                                std::wstring* value) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = environment_.find(Fold(name));
  if (it == environment_.end()) {
    kernel_.SetLastError(kErrorEnvVarNotFound);
    return 0;
  }
  const std::wstring& text = it->second.second;
  if (text.size() + 1 > capacity) return static_cast<std::uint32_t>(text.size() + 1);
  *value = text;
  kernel_.SetLastError(kErrorSuccess);
  return static_cast<std::uint32_t>(text.size());
}

std::uint32_t SimSystem::ExpandEnvironmentStrings(const std::wstring& text, std::uint32_t capacity,
                                                  std::wstring* expanded) {
  std::lock_guard<std::mutex> hold(lock_);
  std::wstring result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(L'%', at);
    const std::size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
    if (close == std::wstring::npos) {
      result += text.substr(at);
      break;
    }
    result += text.substr(at, open - at);
    auto it = environment_.find(Fold(text.substr(open + 1, close - open - 1)));
    if (it != environment_.end() && close > open + 1) {
      result += it->second.second;
      at = close + 1;
    } else {
      // An unknown name stays as written; its closing "%" may open the next reference.
      result += text.substr(open, close - open);
      at = close;
    }
  }
  const std::uint32_t needed = static_cast<std::uint32_t>(result.size() + 1);
  if (capacity >= needed) *expanded = result;
  kernel_.SetLastError(kErrorSuccess);
  return needed;
}

SimSystem::Library* SimSystem::FindLibraryLocked(const std::wstring& name) {
  for (Library& library : libraries_) {
    if (LibraryKey(library.name) == LibraryKey(name)) return &library;
  }
  return nullptr;
}

ModuleHandle SimSystem::LoadLibrary(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  Library* library = FindLibraryLocked(name);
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
    if (reinterpret_cast<ModuleHandle>(library.handle) != module) continue;
    if (name == nullptr || library.entries.count(name) == 0 || library.missing.count(name) != 0) {
      kernel_.SetLastError(kErrorProcNotFound);
      return nullptr;
    }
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
    const std::size_t index = (value - kEntryBase) / 16;
    if (value <= kEntryBase || index == 0 || index > entries_.size() || entries_[index - 1].second != entry) {
      calls_.push_back(std::string("wrong entry point for ") + entry);
      return false;
    }
    calls_.push_back(entry);
    raise = raising_.count(entry) != 0;
    if (!raise && failing_.count(entry) != 0) return false;
  }
  if (raise) throw RaisedException();
  return true;
}

bool SimSystem::CallGuarded(GuardedRoutine routine, void* context) {
  try {
    routine(context);
    return true;
  } catch (const RaisedException&) {
    return false;
  }
}

std::int32_t SimSystem::CallShGetSpecialFolderLocation(EntryPoint fn, int folder, ItemList* list) {
  if (!EnterCall(fn, "SHGetSpecialFolderLocation")) return kEFail;
  std::lock_guard<std::mutex> hold(lock_);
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
  const std::size_t count = std::min<std::size_t>(appData_->size(), 259);
  std::wmemcpy(path, appData_->data(), count);
  path[count] = L'\0';
  return true;
}

void SimSystem::CallCoTaskMemFree(EntryPoint fn, void* memory) {
  if (!EnterCall(fn, "CoTaskMemFree")) return;
  std::lock_guard<std::mutex> hold(lock_);
  allocations_.erase(reinterpret_cast<std::uintptr_t>(memory));
}

bool SimSystem::CallInitializeSecurityDescriptor(EntryPoint fn, SecurityBuffers* buffers) {
  if (!EnterCall(fn, "InitializeSecurityDescriptor")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  descriptors_[buffers] = Descriptor{true, false, {}, {}};
  return true;
}

bool SimSystem::CallAllocateEveryoneSid(EntryPoint fn, void** sid) {
  if (!EnterCall(fn, "AllocateAndInitializeSid")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  const std::uintptr_t allocation = nextAllocation_;
  nextAllocation_ += 16;
  allocations_.insert(allocation);
  *sid = reinterpret_cast<void*>(allocation);
  return true;
}

void SimSystem::CallFreeSid(EntryPoint fn, void* sid) {
  if (!EnterCall(fn, "FreeSid")) return;
  std::lock_guard<std::mutex> hold(lock_);
  allocations_.erase(reinterpret_cast<std::uintptr_t>(sid));
}

bool SimSystem::CallInitializeAcl(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision) {
  if (!EnterCall(fn, "InitializeAcl")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (revision != kAclRevision) return false;
  descriptors_[buffers].acl.clear();
  return true;
}

bool SimSystem::CallAddAccessAllowedAce(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision,
                                        std::uint32_t mask, void* sid) {
  if (!EnterCall(fn, "AddAccessAllowedAce")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (revision != kAclRevision || allocations_.count(reinterpret_cast<std::uintptr_t>(sid)) == 0) return false;
  descriptors_[buffers].acl.push_back(Ace{L"S-1-1-0", mask});
  return true;
}

bool SimSystem::CallSetSecurityDescriptorDacl(EntryPoint fn, SecurityBuffers* buffers) {
  if (!EnterCall(fn, "SetSecurityDescriptorDacl")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  Descriptor& descriptor = descriptors_[buffers];
  if (!descriptor.initialized) return false;
  descriptor.daclSet = true;
  descriptor.dacl = descriptor.acl;
  return true;
}

Handle SimSystem::CreateMutexWithSecurity(const SecurityBuffers* security, bool initialOwner,
                                          const std::wstring& name) {
  std::optional<std::vector<Ace>> dacl;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (security != nullptr) {
      auto it = descriptors_.find(security);
      dacl = it != descriptors_.end() && it->second.daclSet ? it->second.dacl : std::vector<Ace>();
    }
  }
  Handle mutex = kernel_.CreateMutex(initialOwner, name);
  const std::uint32_t error = kernel_.GetLastError();
  if (mutex != nullptr) {
    std::lock_guard<std::mutex> hold(lock_);
    mutexSecurity_[name] = dacl;
  }
  kernel_.SetLastError(error);
  return mutex;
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

void SimSystem::SetEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) {
  std::lock_guard<std::mutex> hold(lock_);
  if (value) {
    environment_[Fold(name)] = {name, *value};
  } else {
    environment_.erase(Fold(name));
  }
}

void SimSystem::SetAppDataFolder(const std::optional<std::wstring>& path) {
  std::lock_guard<std::mutex> hold(lock_);
  appData_ = path;
}

void SimSystem::RemoveLibrary(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  libraries_.erase(std::remove_if(libraries_.begin(), libraries_.end(),
                                  [&](const Library& library) { return LibraryKey(library.name) == LibraryKey(name); }),
                   libraries_.end());
}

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

std::size_t SimSystem::OutstandingAllocations() {
  std::lock_guard<std::mutex> hold(lock_);
  return allocations_.size();
}

std::optional<std::vector<SimSystem::Ace>> SimSystem::MutexDacl(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = mutexSecurity_.find(name);
  return it != mutexSecurity_.end() ? it->second : std::nullopt;
}

bool SimSystem::MutexCreatedWithSecurityCall(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  return mutexSecurity_.count(name) != 0;
}

std::int32_t SimSystem::CallCoInitialize(EntryPoint fn) {
  if (!EnterCall(fn, "CoInitialize")) return kEFail;
  std::lock_guard<std::mutex> hold(lock_);
  return comInitializations_++ == 0 ? kSOk : kSFalse;
}

void SimSystem::CallCoUninitialize(EntryPoint fn) {
  if (!EnterCall(fn, "CoUninitialize")) return;
  std::lock_guard<std::mutex> hold(lock_);
  --comInitializations_;
}

std::int32_t SimSystem::CallCoCreateInstance(EntryPoint fn, const Guid& clsid, std::uint32_t context, const Guid& iid,
                                             ComObject* object) {
  if (!EnterCall(fn, "CoCreateInstance")) return kEFail;
  std::lock_guard<std::mutex> hold(lock_);
  if (comInitializations_ <= 0) return static_cast<std::int32_t>(0x800401F0u);  // CO_E_NOTINITIALIZED
  if (!(clsid == kClsidCMultiLanguage) || (context & kClsCtxInprocServer) == 0 ||
      FindLibraryLocked(L"mlang.dll") == nullptr) {
    return kClassNotRegistered;
  }
  if (!MultiLanguageInterface(iid)) return kENoInterface;
  const std::uintptr_t token = nextComObject_;
  nextComObject_ += 16;
  comObjects_[token] = iid;
  *object = reinterpret_cast<ComObject>(token);
  return kSOk;
}

std::int32_t SimSystem::QueryInterface(ComObject object, const Guid& iid, ComObject* result) {
  std::lock_guard<std::mutex> hold(lock_);
  if (comObjects_.count(reinterpret_cast<std::uintptr_t>(object)) == 0) return kEFail;
  if (!MultiLanguageInterface(iid)) return kENoInterface;
  const std::uintptr_t token = nextComObject_;
  nextComObject_ += 16;
  comObjects_[token] = iid;
  *result = reinterpret_cast<ComObject>(token);
  return kSOk;
}

std::uint32_t SimSystem::ReleaseObject(ComObject object) {
  std::lock_guard<std::mutex> hold(lock_);
  comObjects_.erase(reinterpret_cast<std::uintptr_t>(object));
  return 0;
}

int SimSystem::ComInitializations() {
  std::lock_guard<std::mutex> hold(lock_);
  return comInitializations_;
}

std::size_t SimSystem::OutstandingComObjects() {
  std::lock_guard<std::mutex> hold(lock_);
  return comObjects_.size();
}

bool SimSystem::IsLiveInterface(ComObject object, const Guid& iid) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = comObjects_.find(reinterpret_cast<std::uintptr_t>(object));
  return found != comObjects_.end() && found->second == iid;
}

}  // namespace sim
}  // namespace os
