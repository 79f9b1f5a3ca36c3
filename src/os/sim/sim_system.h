// The simulated machine's process, environment, local time, module names and libraries. A test
// can make a library or an entry point missing, make a call fail or make it raise a structured
// exception (which CallGuarded catches). One object implements every part; each part's calls are
// in a file of their own, sim_system_PART.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "os/sim/sim_call_log.h"
#include "os/system.h"

namespace os {
namespace sim {

class SimKernel;

// What a raising call throws on the simulated machine; only CallGuarded catches it.
struct RaisedException {};

class SimSystem final : public ProcessServices {
 public:
  // One entry of an access list: the group's SID as text and the access mask.
  struct Ace {
    std::wstring sid;
    std::uint32_t mask;
    bool operator==(const Ace& other) const { return sid == other.sid && mask == other.mask; }
  };

  explicit SimSystem(SimKernel& kernel);

  std::uint32_t GetCurrentProcessId() override;
  void GetLocalTime(LocalTime* time) override;
  std::uint32_t GetModuleFileName(ModuleHandle module, std::uint32_t capacity, std::wstring* path) override;
  ModuleHandle GetModuleOfAddress(const void* address) override;
  std::uint32_t GetEnvironmentVariable(const std::wstring& name, std::uint32_t capacity, std::wstring* value) override;
  std::uint32_t ExpandEnvironmentStrings(const std::wstring& text, std::uint32_t capacity,
                                         std::wstring* expanded) override;
  ModuleHandle LoadLibrary(const std::wstring& name) override;
  EntryPoint GetProcAddress(ModuleHandle module, const char* name) override;
  bool CallGuarded(GuardedRoutine routine, void* context) override;
  std::int32_t CallShGetSpecialFolderLocation(EntryPoint fn, int folder, ItemList* list) override;
  bool CallShGetPathFromIdList(EntryPoint fn, ItemList list, wchar_t* path) override;
  void CallCoTaskMemFree(EntryPoint fn, void* memory) override;
  bool CallInitializeSecurityDescriptor(EntryPoint fn, SecurityBuffers* buffers) override;
  bool CallAllocateEveryoneSid(EntryPoint fn, void** sid) override;
  void CallFreeSid(EntryPoint fn, void* sid) override;
  bool CallInitializeAcl(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision) override;
  bool CallAddAccessAllowedAce(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision, std::uint32_t mask,
                               void* sid) override;
  bool CallSetSecurityDescriptorDacl(EntryPoint fn, SecurityBuffers* buffers) override;
  Handle CreateMutexWithSecurity(const SecurityBuffers* security, bool initialOwner, const std::wstring& name) override;
  std::int32_t CallCoInitialize(EntryPoint fn) override;
  void CallCoUninitialize(EntryPoint fn) override;
  std::int32_t CallCoCreateInstance(EntryPoint fn, const Guid& clsid, std::uint32_t context, const Guid& iid,
                                    ComObject* object) override;
  std::int32_t QueryInterface(ComObject object, const Guid& iid, ComObject* result) override;
  std::uint32_t ReleaseObject(ComObject object) override;

  // Set-up.
  void SetProcessId(std::uint32_t pid);
  void SetLocalTime(const LocalTime& time);
  void SetExecutablePath(const std::wstring& path);  // "" makes the query fail
  void SetModulePath(const std::wstring& path);      // the module's own file
  void SetEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value);
  // The path the shell gives for the application-data folder; nullopt makes the lookup fail.
  void SetAppDataFolder(const std::optional<std::wstring>& path);
  void RemoveLibrary(const std::wstring& name);
  // While set, loading the library fails as for a file that is not there; it loads again after.
  void FailLibraryLoad(const std::wstring& name, bool fail);
  // Libraries export the entry points the module looks up; a test may add others.
  void AddEntryPoint(const std::wstring& library, const std::string& entry);
  void RemoveEntryPoint(const std::wstring& library, const std::string& entry);
  void FailEntryPoint(const std::string& entry);   // the call returns failure
  void RaiseInEntryPoint(const std::string& entry);  // the call raises a structured exception

  // Checks that fn is the entry point named entry and records the call; false when it is not or
  // the call is set to fail, throws when it is set to raise. Other simulated parts whose calls
  // go through looked-up entry points (WinINet's options) enter them here too.
  bool EnterCall(EntryPoint fn, const char* entry);

  // Inspection.
  std::size_t LoadCount(const std::wstring& library);
  std::vector<std::string> CallsMade();
  std::size_t OutstandingAllocations();  // item lists and SIDs not yet freed
  // The access list a named mutex was created with; nullopt for default security.
  std::optional<std::vector<Ace>> MutexDacl(const std::wstring& name);
  bool MutexCreatedWithSecurityCall(const std::wstring& name);
  // COM: CoInitialize calls not yet balanced by CoUninitialize, and interface references not yet
  // released. The MLang class is registered while "mlang.dll" is a library of the machine.
  int ComInitializations();
  std::size_t OutstandingComObjects();
  // Whether object is a live reference to the interface iid (for the simulated MLang calls).
  bool IsLiveInterface(ComObject object, const Guid& iid);

  static ModuleHandle ExecutableModule() { return reinterpret_cast<ModuleHandle>(0x00400000); }
  static ModuleHandle OwnModule() { return reinterpret_cast<ModuleHandle>(0x10000000); }

 private:
  struct Library {
    std::wstring name;
    std::uintptr_t handle;
    std::set<std::string> entries;
    std::set<std::string> missing;
    std::size_t loads = 0;
  };
  struct Descriptor {
    bool initialized = false;
    bool daclSet = false;
    std::vector<Ace> acl;
    std::vector<Ace> dacl;
  };

  Library* FindLibraryLocked(const std::wstring& name);

  SimKernel& kernel_;
  std::mutex lock_;
  std::uint32_t pid_ = 812;
  LocalTime time_;
  std::wstring executable_ = L"C:\\Program Files\\Orvo\\host.exe";
  std::wstring module_ = L"C:\\Program Files\\Orvo\\Linkmend\\Linkmend.dll";
  std::map<std::wstring, std::pair<std::wstring, std::wstring>> environment_;  // folded name -> name, value
  std::optional<std::wstring> appData_ = L"C:\\Users\\user\\AppData\\Roaming";
  std::vector<Library> libraries_;
  std::vector<std::pair<std::wstring, std::string>> entries_;  // token index -> library, entry
  std::set<std::string> failing_;
  std::set<std::wstring> failingLoads_;
  std::set<std::string> raising_;
  CallLog<std::string> calls_;
  std::set<std::uintptr_t> allocations_;
  std::uintptr_t nextAllocation_ = 0x900000;
  std::map<const void*, Descriptor> descriptors_;
  std::map<std::wstring, std::optional<std::vector<Ace>>> mutexSecurity_;
  int comInitializations_ = 0;
  std::map<std::uintptr_t, Guid> comObjects_;  // interface reference -> its interface
  std::uintptr_t nextComObject_ = 0xC0000;
};

}  // namespace sim
}  // namespace os
