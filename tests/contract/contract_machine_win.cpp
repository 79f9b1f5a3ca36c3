/*
 * Binds the contract fixture to the real Windows backend. The environment holds nothing, machine()
 * returns the process-wide current machine, and RaiseStructuredException causes a genuine access
 * violation. MutexDacl asks the kernel for the named mutex's access list and returns it as SDDL
 * text.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdint>

#include "contract/contract_machine.h"

namespace contract {

class ContractEnvironment {};

ContractTest::ContractTest() : environment_(new ContractEnvironment) {}
ContractTest::~ContractTest() = default;
os::Machine& ContractTest::machine() { return os::CurrentMachine(); }
bool ContractTest::simulated() { return false; }

void ContractTest::RaiseStructuredException() {
  // A write through an invalid pointer, out of the optimiser's sight.
  volatile std::uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
}

std::wstring ContractTest::MutexDacl(const std::wstring& name) {
  HANDLE mutex = ::OpenMutexW(READ_CONTROL, FALSE, name.c_str());
  if (mutex == nullptr) return L"<none>";
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring sddl = L"<none>";
  // GetSecurityInfo allocates the descriptor, and dacl points into it, so only the descriptor is
  // freed.
  if (::GetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) == ERROR_SUCCESS) {
    LPWSTR text = nullptr;
    // Converts only the DACL part, giving text such as "D:(A;;GA;;;WD)". It is copied into sddl
    // before LocalFree releases it.
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                               &text, nullptr)) {
      sddl = text;
      ::LocalFree(text);
    }
    ::LocalFree(descriptor);
  }
  ::CloseHandle(mutex);
  return sddl;
}

}  // namespace contract
