/*
 * Declares Win32System, the final Windows implementation of the ProcessServices interface. It
 * covers process identity, local time, module paths, environment lookups, library loading and a
 * set of calls made through resolved entry points. Each Call* method takes an EntryPoint, the type
 * GetProcAddress returns, so a caller first gets a module from LoadLibrary, resolves the function,
 * and passes its address in with the arguments. The security calls share one SecurityBuffers
 * object, which CreateMutexWithSecurity then reads as const. COM objects from CallCoCreateInstance
 * flow into QueryInterface and ReleaseObject.
 */
#pragma once

#include "os/system.h"

namespace os {
namespace win32 {

class Win32System final : public ProcessServices {
 public:
  std::uint32_t GetCurrentProcessId() override;
  void GetLocalTime(LocalTime* time) override;
  // Like the two environment methods below, this takes a capacity with an output string and
  // returns a count.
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
};

}  // namespace win32
}  // namespace os
