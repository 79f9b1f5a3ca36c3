// Process, environment, local time, module names, libraries with their entry points, the crash
// guard, shell folders, security descriptors and COM.
#pragma once

#include <cstdint>
#include <string>

#include "os/types.h"

namespace os {

// An HMODULE; null means none.
using ModuleHandle = void*;
// A function looked up with GetProcAddress; null means missing. Only the call that knows its
// signature (below) may call it.
using EntryPoint = void*;
// A shell item list (PIDLIST_ABSOLUTE) owned by the caller, freed with CoTaskMemFree.
using ItemList = void*;

constexpr std::uint32_t kErrorModNotFound = 126;
constexpr std::uint32_t kErrorProcNotFound = 127;
constexpr std::uint32_t kErrorEnvVarNotFound = 203;
constexpr int kCsidlAppData = 26;  // the roaming application-data folder
constexpr std::uint32_t kGenericAll = 0x10000000u;
constexpr std::uint32_t kAclRevision = 2;
constexpr std::uint32_t kSecurityDescriptorRevision = 1;

// SYSTEMTIME.
struct LocalTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t dayOfWeek = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

// Room for a security descriptor and an access list that the Advapi32 calls below build in place.
struct alignas(8) SecurityBuffers {
  unsigned char descriptor[64];
  unsigned char acl[64];
};

// A COM class or interface identifier, laid out as GUID.
struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
inline bool operator==(const Guid& a, const Guid& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.data4[i] != b.data4[i]) return false;
  }
  return true;
}
// An interface pointer of a COM object, owned by the caller (one reference).
using ComObject = void*;
constexpr std::uint32_t kClsCtxInprocServer = 0x1;
constexpr std::int32_t kSOk = 0;
constexpr std::int32_t kSFalse = 1;
constexpr std::int32_t kENoInterface = static_cast<std::int32_t>(0x80004002u);
constexpr std::int32_t kEFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kClassNotRegistered = static_cast<std::int32_t>(0x80040154u);

// A routine run by CallGuarded.
using GuardedRoutine = void (*)(void* context);

// The process-level services, in parts by concern. A backend may implement several parts in
// one object; callers reach each through its own accessor of the machine.

// The current process: its id, the local time, module names.
class Process {
 public:
  virtual ~Process() = default;
  virtual std::uint32_t GetCurrentProcessId() = 0;
  virtual void GetLocalTime(LocalTime* time) = 0;
  // GetModuleFileNameW into a buffer of capacity characters; null is the host's executable.
  // Returns the length written (0 on failure), the text cut as Windows cuts it.
  virtual std::uint32_t GetModuleFileName(ModuleHandle module, std::uint32_t capacity, std::wstring* path) = 0;
  // VirtualQuery's allocation base of the region holding address: the module that contains it.
  virtual ModuleHandle GetModuleOfAddress(const void* address) = 0;
};

// The process's environment variables.
class Environment {
 public:
  virtual ~Environment() = default;
  // GetEnvironmentVariableW into a buffer of capacity characters: the length written, or the
  // size needed (terminator included) when it does not fit, or 0 with the last error.
  virtual std::uint32_t GetEnvironmentVariable(const std::wstring& name, std::uint32_t capacity,
                                               std::wstring* value) = 0;
  // ExpandEnvironmentStringsW with a buffer of capacity characters (0: only the size): the
  // number of characters the expansion needs, terminator included, or 0 on failure.
  virtual std::uint32_t ExpandEnvironmentStrings(const std::wstring& text, std::uint32_t capacity,
                                                 std::wstring* expanded) = 0;
};

// Libraries loaded at run time and their entry points.
class Libraries {
 public:
  virtual ~Libraries() = default;
  // LoadLibraryW with the name as passed; GetProcAddress by name.
  virtual ModuleHandle LoadLibrary(const std::wstring& name) = 0;
  virtual EntryPoint GetProcAddress(ModuleHandle module, const char* name) = 0;
};

// The crash guard.
class CrashGuard {
 public:
  virtual ~CrashGuard() = default;
  // Runs routine(context). False when a structured exception escaped it: the routine was
  // abandoned where the exception was raised.
  virtual bool CallGuarded(GuardedRoutine routine, void* context) = 0;
};

// Shell special folders: Shell32 and Ole32, through entry points looked up by the caller.
class ShellFolders {
 public:
  virtual ~ShellFolders() = default;
  // SHGetSpecialFolderLocation(null window, folder, list): an HRESULT.
  virtual std::int32_t CallShGetSpecialFolderLocation(EntryPoint fn, int folder, ItemList* list) = 0;
  // SHGetPathFromIDListW into path, which holds at least 260 characters.
  virtual bool CallShGetPathFromIdList(EntryPoint fn, ItemList list, wchar_t* path) = 0;
  virtual void CallCoTaskMemFree(EntryPoint fn, void* memory) = 0;
};

// Advapi32's security calls, through entry points looked up by the caller, building a
// descriptor whose access list grants one well-known group a mask, and a mutex created with it.
class Security {
 public:
  virtual ~Security() = default;
  virtual bool CallInitializeSecurityDescriptor(EntryPoint fn, SecurityBuffers* buffers) = 0;
  // AllocateAndInitializeSid for the Everyone group (S-1-1-0); freed with CallFreeSid.
  virtual bool CallAllocateEveryoneSid(EntryPoint fn, void** sid) = 0;
  virtual void CallFreeSid(EntryPoint fn, void* sid) = 0;
  virtual bool CallInitializeAcl(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision) = 0;
  virtual bool CallAddAccessAllowedAce(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision,
                                       std::uint32_t mask, void* sid) = 0;
  // SetSecurityDescriptorDacl(descriptor, present, the buffers' access list, not defaulted).
  virtual bool CallSetSecurityDescriptorDacl(EntryPoint fn, SecurityBuffers* buffers) = 0;
  // CreateMutexW with the buffers' descriptor (null: default security). Same results as
  // Sync::CreateMutex; the handle is closed with Sync::CloseHandle.
  virtual Handle CreateMutexWithSecurity(const SecurityBuffers* security, bool initialOwner,
                                         const std::wstring& name) = 0;
};

// COM: Ole32's start-up and object creation through entry points looked up by the caller, and
// IUnknown's QueryInterface and Release on an object the caller holds. Results are HRESULTs.
class Com {
 public:
  virtual ~Com() = default;
  // CoInitialize(null).
  virtual std::int32_t CallCoInitialize(EntryPoint fn) = 0;
  virtual void CallCoUninitialize(EntryPoint fn) = 0;
  // CoCreateInstance(clsid, no outer object, context, iid, object); object untouched on failure.
  virtual std::int32_t CallCoCreateInstance(EntryPoint fn, const Guid& clsid, std::uint32_t context, const Guid& iid,
                                            ComObject* object) = 0;
  virtual std::int32_t QueryInterface(ComObject object, const Guid& iid, ComObject* result) = 0;
  // Returns the count left.
  virtual std::uint32_t ReleaseObject(ComObject object) = 0;
};

// Every part above, as a backend implements them together.
class ProcessServices : public Process,
                        public Environment,
                        public Libraries,
                        public CrashGuard,
                        public ShellFolders,
                        public Security,
                        public Com {};

}  // namespace os
