// windows.h first: its A/W macros carry the names of the seam's calls and are dropped here.
#include "os/win32/windows_api.h"
#undef GetModuleFileName
#undef GetEnvironmentVariable
#undef ExpandEnvironmentStrings
#undef LoadLibrary

#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "os/win32/call_guarded.h"
#include "os/win32/win32_system.h"

#include <cstring>

namespace os {
namespace win32 {
namespace {

// The descriptor buffer must hold the SECURITY_DESCRIPTOR that CallInitializeSecurityDescriptor
// writes into it.
static_assert(sizeof(SECURITY_DESCRIPTOR) <= sizeof(SecurityBuffers::descriptor), "descriptor room");
static_assert(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE <= sizeof(SecurityBuffers::acl) + 64,
              "access list room");

// The access list holds one allowed entry for a SID of one sub-authority.
constexpr DWORD kAclBytes = sizeof(SecurityBuffers::acl);
// Checks that kAclBytes, the size handed to InitializeAcl, leaves room for the single entry that
// CallAddAccessAllowedAce adds.
static_assert(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + 12 <= kAclBytes, "one entry fits");

// Casts through a plain function pointer type; Fn must match the real export's signature and
// calling convention.
template <class Fn>
Fn As(EntryPoint fn) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(fn));
}

}  // namespace

std::uint32_t Win32System::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

void Win32System::GetLocalTime(LocalTime* time) {
  // Aggregate initialization is positional, so these fields must stay in LocalTime's declaration
  // order.
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  *time = LocalTime{now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond,
                    now.wMilliseconds};
}

// Returns the length Windows reports; a length equal to capacity means the path was cut.
std::uint32_t Win32System::GetModuleFileName(ModuleHandle module, std::uint32_t capacity, std::wstring* path) {
  std::vector<wchar_t> buffer(capacity + 1, L'\0');
  // With a capacity of 4 and a longer path, 3 characters are kept either way, because wcsnlen
  // stops at capacity - 1.
  const DWORD length = ::GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), capacity);
  // A cut name is terminated inside the buffer, as Windows since Vista leaves it (Windows XP and
  // Wine leave it unterminated).
  if (length != 0) path->assign(buffer.data(), ::wcsnlen(buffer.data(), capacity > 0 ? capacity - 1 : 0));
  return length;
}

// For an address inside a loaded image, the allocation base is its load address, which is the
// value an HMODULE holds; the result is null when VirtualQuery fails.
ModuleHandle Win32System::GetModuleOfAddress(const void* address) {
  MEMORY_BASIC_INFORMATION region;
  if (::VirtualQuery(address, &region, sizeof(region)) == 0) return nullptr;
  return region.AllocationBase;
}

// Success returns the length without the terminator, and a short buffer returns the size needed
// with it; for "abc", capacity 3 returns 4 and leaves value alone, while capacity 4 returns 3 and
// assigns it.
std::uint32_t Win32System::GetEnvironmentVariable(const std::wstring& name, std::uint32_t capacity,
                                                  std::wstring* value) {
  std::vector<wchar_t> buffer(capacity + 1, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name.c_str(), buffer.data(), capacity);
  if (length != 0 && length < capacity) value->assign(buffer.data(), length);
  return length;
}

std::uint32_t Win32System::ExpandEnvironmentStrings(const std::wstring& text, std::uint32_t capacity,
                                                    std::wstring* expanded) {
  // A capacity of 0 only asks for the needed size, terminator included.
  if (capacity == 0) return ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  std::vector<wchar_t> buffer(capacity + 1, L'\0');
  const DWORD length = ::ExpandEnvironmentStringsW(text.c_str(), buffer.data(), capacity);
  // Here the count includes the terminator, so text expanding to "ab" returns 3 and fits a
  // capacity of 3; wcsnlen drops the terminator.
  if (length != 0 && length <= capacity) expanded->assign(buffer.data(), ::wcsnlen(buffer.data(), capacity));
  return length;
}

ModuleHandle Win32System::LoadLibrary(const std::wstring& name) { return ::LoadLibraryW(name.c_str()); }

// name is a narrow string, since GetProcAddress has no wide form; a missing export yields null.
EntryPoint Win32System::GetProcAddress(ModuleHandle module, const char* name) {
  return reinterpret_cast<EntryPoint>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

bool Win32System::CallGuarded(GuardedRoutine routine, void* context) {
  return linkmend_call_guarded(routine, context) != 0;
}

// list is written even on failure, when it holds null; a returned item list is freed through
// CallCoTaskMemFree.
std::int32_t Win32System::CallShGetSpecialFolderLocation(EntryPoint fn, int folder, ItemList* list) {
  using Fn = HRESULT(WINAPI*)(HWND, int, PIDLIST_ABSOLUTE*);
  PIDLIST_ABSOLUTE items = nullptr;
  const HRESULT result = As<Fn>(fn)(nullptr, folder, &items);
  *list = items;
  return result;
}

// path must hold at least MAX_PATH characters, which the API assumes.
bool Win32System::CallShGetPathFromIdList(EntryPoint fn, ItemList list, wchar_t* path) {
  using Fn = BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, LPWSTR);
  return As<Fn>(fn)(static_cast<PCIDLIST_ABSOLUTE>(list), path) != FALSE;
}

void Win32System::CallCoTaskMemFree(EntryPoint fn, void* memory) {
  using Fn = void(WINAPI*)(LPVOID);
  As<Fn>(fn)(memory);
}

// Security setup runs in this order: this call, CallAllocateEveryoneSid, CallInitializeAcl,
// CallAddAccessAllowedAce, then CallSetSecurityDescriptorDacl; the descriptor then points into
// buffers->acl, so buffers must outlive CreateMutexWithSecurity.
bool Win32System::CallInitializeSecurityDescriptor(EntryPoint fn, SecurityBuffers* buffers) {
  using Fn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, DWORD);
  return As<Fn>(fn)(buffers->descriptor, SECURITY_DESCRIPTOR_REVISION) != FALSE;
}

// The world authority with the single SECURITY_WORLD_RID sub-authority builds the Everyone SID;
// sid is written only on success and released with CallFreeSid.
bool Win32System::CallAllocateEveryoneSid(EntryPoint fn, void** sid) {
  using Fn = BOOL(WINAPI*)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                           PSID*);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID allocated = nullptr;
  if (!As<Fn>(fn)(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &allocated)) return false;
  *sid = allocated;
  return true;
}

void Win32System::CallFreeSid(EntryPoint fn, void* sid) {
  using Fn = PVOID(WINAPI*)(PSID);
  As<Fn>(fn)(sid);
}

bool Win32System::CallInitializeAcl(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision) {
  using Fn = BOOL(WINAPI*)(PACL, DWORD, DWORD);
  return As<Fn>(fn)(reinterpret_cast<PACL>(buffers->acl), kAclBytes, revision) != FALSE;
}

// The entry copies the SID, so CallFreeSid may follow once this returns.
bool Win32System::CallAddAccessAllowedAce(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision,
                                          std::uint32_t mask, void* sid) {
  using Fn = BOOL(WINAPI*)(PACL, DWORD, DWORD, PSID);
  return As<Fn>(fn)(reinterpret_cast<PACL>(buffers->acl), revision, mask, sid) != FALSE;
}

bool Win32System::CallSetSecurityDescriptorDacl(EntryPoint fn, SecurityBuffers* buffers) {
  using Fn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL);
  // TRUE marks the DACL as present, and FALSE says it was set explicitly rather than defaulted.
  return As<Fn>(fn)(buffers->descriptor, TRUE, reinterpret_cast<PACL>(buffers->acl), FALSE) != FALSE;
}

Handle Win32System::CreateMutexWithSecurity(const SecurityBuffers* security, bool initialOwner,
                                            const std::wstring& name) {
  // Null security means default security; the descriptor is const_cast because SECURITY_ATTRIBUTES
  // takes a writable pointer, and the handle is not inheritable.
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), const_cast<unsigned char*>(security != nullptr ? security->descriptor : nullptr), FALSE};
  return ::CreateMutexW(security != nullptr ? &attributes : nullptr, initialOwner ? TRUE : FALSE,
                        name.empty() ? nullptr : name.c_str());
}

namespace {

static_assert(sizeof(Guid) == sizeof(GUID), "Guid is laid out as GUID");

GUID ToGuid(const Guid& guid) {
  GUID result;
  std::memcpy(&result, &guid, sizeof result);
  return result;
}

}  // namespace

std::int32_t Win32System::CallCoInitialize(EntryPoint fn) {
  using Fn = HRESULT(WINAPI*)(LPVOID);
  // A success code, including S_FALSE when COM was already set up on the thread, must be matched
  // by CallCoUninitialize on the same thread.
  return As<Fn>(fn)(nullptr);
}

void Win32System::CallCoUninitialize(EntryPoint fn) {
  using Fn = void(WINAPI*)();
  As<Fn>(fn)();
}

std::int32_t Win32System::CallCoCreateInstance(EntryPoint fn, const Guid& clsid, std::uint32_t context,
                                               const Guid& iid, ComObject* object) {
  using Fn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
  const GUID classId = ToGuid(clsid);
  const GUID interfaceId = ToGuid(iid);
  void* created = nullptr;
  // No outer object is passed, so there is no aggregation; object is written only when the result
  // succeeds.
  const HRESULT result = As<Fn>(fn)(classId, nullptr, context, interfaceId, &created);
  if (SUCCEEDED(result)) *object = created;
  return result;
}

std::int32_t Win32System::QueryInterface(ComObject object, const Guid& iid, ComObject* result) {
  const GUID interfaceId = ToGuid(iid);
  void* found = nullptr;
  // object must be a live COM pointer; a found interface carries its own reference, which is
  // dropped with ReleaseObject.
  const HRESULT hr = static_cast<IUnknown*>(object)->QueryInterface(interfaceId, &found);
  if (SUCCEEDED(hr)) *result = found;
  return hr;
}

std::uint32_t Win32System::ReleaseObject(ComObject object) { return static_cast<IUnknown*>(object)->Release(); }

}  // namespace win32
}  // namespace os
