// The simulated security calls: descriptors and access lists built in the caller's buffers,
// and named mutexes created with them.
#include "os/sim/sim_system.h"

#include "os/sim/sim_kernel.h"

namespace os {
namespace sim {

// Descriptor state is keyed by the caller's buffers pointer. Initializing resets it to
// initialized, with no DACL set and empty lists, even when the same buffers were used before.
bool SimSystem::CallInitializeSecurityDescriptor(EntryPoint fn, SecurityBuffers* buffers) {
  if (!EnterCall(fn, "InitializeSecurityDescriptor")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  descriptors_[buffers] = Descriptor{true, false, {}, {}};
  return true;
}

bool SimSystem::CallAllocateEveryoneSid(EntryPoint fn, void** sid) {
  if (!EnterCall(fn, "AllocateAndInitializeSid")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  // SIDs are fake addresses 16 apart, recorded in allocations_ so that AddAccessAllowedAce can
  // require a live SID. The counter is shared with the shell's item lists, so the two never get
  // the same address.
  const std::uintptr_t allocation = nextAllocation_;
  nextAllocation_ += 16;
  allocations_.insert(allocation);
  *sid = reinterpret_cast<void*>(allocation);
  return true;
}

void SimSystem::CallFreeSid(EntryPoint fn, void* sid) {
  if (!EnterCall(fn, "FreeSid")) return;
  std::lock_guard<std::mutex> hold(lock_);
  // Freeing an address that is not recorded does nothing.
  allocations_.erase(reinterpret_cast<std::uintptr_t>(sid));
}

bool SimSystem::CallInitializeAcl(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision) {
  if (!EnterCall(fn, "InitializeAcl")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (revision != kAclRevision) return false;
  // operator[] creates a descriptor for buffers never passed to InitializeSecurityDescriptor, so
  // this call still succeeds for them.
  descriptors_[buffers].acl.clear();
  return true;
}

bool SimSystem::CallAddAccessAllowedAce(EntryPoint fn, SecurityBuffers* buffers, std::uint32_t revision,
                                        std::uint32_t mask, void* sid) {
  if (!EnterCall(fn, "AddAccessAllowedAce")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (revision != kAclRevision || allocations_.count(reinterpret_cast<std::uintptr_t>(sid)) == 0) return false;
  // Every entry records the Everyone SID string, whatever live SID was passed; the SID only has to
  // be a recorded allocation.
  descriptors_[buffers].acl.push_back(Ace{L"S-1-1-0", mask});
  return true;
}

bool SimSystem::CallSetSecurityDescriptorDacl(EntryPoint fn, SecurityBuffers* buffers) {
  if (!EnterCall(fn, "SetSecurityDescriptorDacl")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  Descriptor& descriptor = descriptors_[buffers];
  if (!descriptor.initialized) return false;
  descriptor.daclSet = true;
  // The DACL is a copy of the list as it is now, so entries added after this call are not part of
  // it.
  descriptor.dacl = descriptor.acl;
  return true;
}

Handle SimSystem::CreateMutexWithSecurity(const SecurityBuffers* security, bool initialOwner,
                                          const std::wstring& name) {
  // dacl stays nullopt when no security was passed. An unknown descriptor, or one without its DACL
  // set, gives an empty list instead.
  std::optional<std::vector<Ace>> dacl;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (security != nullptr) {
      auto it = descriptors_.find(security);
      dacl = it != descriptors_.end() && it->second.daclSet ? it->second.dacl : std::vector<Ace>();
    }
  }
  // lock_ is not held across the kernel call.
  Handle mutex = kernel_.CreateMutex(initialOwner, name);
  // The kernel's error, for example one reported when the mutex already existed, is saved here and
  // restored after the security is recorded, so the caller sees it unchanged.
  const std::uint32_t error = kernel_.GetLastError();
  if (mutex != nullptr) {
    std::lock_guard<std::mutex> hold(lock_);
    // The record is kept per name, and a later creation under the same name replaces it. nullopt
    // still counts as a record for MutexCreatedWithSecurityCall.
    mutexSecurity_[name] = dacl;
  }
  kernel_.SetLastError(error);
  return mutex;
}

std::optional<std::vector<SimSystem::Ace>> SimSystem::MutexDacl(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = mutexSecurity_.find(name);
  // nullopt means either an unknown name or a mutex created without security;
  // MutexCreatedWithSecurityCall tells the two apart.
  return it != mutexSecurity_.end() ? it->second : std::nullopt;
}

bool SimSystem::MutexCreatedWithSecurityCall(const std::wstring& name) {
  std::lock_guard<std::mutex> hold(lock_);
  return mutexSecurity_.count(name) != 0;
}

}  // namespace sim
}  // namespace os
