// The simulated COM: start-up, and the MLang objects while "mlang.dll" is a library of the
// machine.
#include "os/sim/sim_system.h"

#include "os/text.h"

namespace os {
namespace sim {
namespace {

// This is IUnknown's interface ID; every MLang reference also answers to it.
constexpr Guid kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool MultiLanguageInterface(const Guid& iid) {
  return iid == kIidIUnknown || iid == kIidIMultiLanguage || iid == kIidIMultiLanguage2 || iid == kIidIMultiLanguage3;
}

}  // namespace

std::int32_t SimSystem::CallCoInitialize(EntryPoint fn) {
  if (!EnterCall(fn, "CoInitialize")) return kEFail;
  std::lock_guard<std::mutex> hold(lock_);
  // The first call returns S_OK and nested ones S_FALSE, as CoInitialize does; CoCreateInstance
  // checks this counter.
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
  // The class counts as registered only for CMultiLanguage with an in-process context, and only
  // while mlang.dll is in the library list. RemoveLibrary therefore unregisters it, but
  // FailLibraryLoad does not.
  if (!(clsid == kClsidCMultiLanguage) || (context & kClsCtxInprocServer) == 0 ||
      FindLibraryLocked(L"mlang.dll") == nullptr) {
    return kClassNotRegistered;
  }
  if (!MultiLanguageInterface(iid)) return kENoInterface;
  // Each reference is a fresh token, 16 apart starting at 0xC0000, mapped to the interface that
  // was asked for; OutstandingComObjects counts these.
  const std::uintptr_t token = nextComObject_;
  nextComObject_ += 16;
  comObjects_[token] = iid;
  *object = reinterpret_cast<ComObject>(token);
  return kSOk;
}

// This call does not go through EnterCall, so it is neither logged nor subject to injected
// failures. Each successful call adds a new reference, even for an interface already held, and
// each reference needs its own ReleaseObject.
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
  // Only this one reference is erased; an unknown object is ignored, and the count returned is 0
  // in every case.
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
