// Scope guards for critical sections and mutexes.
#pragma once

#include "os/machine.h"
#include "os/unique_handle.h"

namespace QV {

// Enters the critical section, if there is one, for the guard's scope or until Unlock.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(os::CriticalSection* section) : section_(section) {
    if (section_ != nullptr) section_->Enter();
  }
  ~CriticalSectionGuard() { Unlock(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

  void Unlock() {
    if (section_ != nullptr) section_->Leave();
    section_ = nullptr;
  }

 private:
  os::CriticalSection* section_;
};

// A mutex, owned, and whether this process currently holds it.
struct MutexRecord {
  os::UniqueKernelHandle mutex;
  bool held = false;
};

// Waits for the mutex at most milliseconds (os::kInfinite: without limit). A mutex left
// abandoned by a thread or process that ended while holding it counts as acquired. Mutexes that
// other processes can hold are waited for with a bound, so a stuck or hostile holder cannot
// stop the caller for good.
class MutexGuard {
 public:
  MutexGuard(MutexRecord* record, std::uint32_t milliseconds) : record_(record) {
    if (record_ == nullptr || !record_->mutex) {
      record_ = nullptr;
      return;
    }
    const std::uint32_t result = os::CurrentMachine().sync().WaitForSingleObject(record_->mutex.get(), milliseconds);
    if (result == os::kWaitObject0 || result == os::kWaitAbandoned) {
      record_->held = true;
    } else {
      timedOut_ = result == os::kWaitTimeout;
      record_ = nullptr;
    }
  }
  ~MutexGuard() { Release(); }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

  bool acquired() const { return record_ != nullptr; }
  // The wait ended because its time ran out while another owner held the mutex.
  bool timedOut() const { return timedOut_; }

  void Release() {
    if (record_ == nullptr) return;
    // Cleared while the mutex is still ours: the record is shared by every thread that takes it.
    record_->held = false;
    os::CurrentMachine().sync().ReleaseMutex(record_->mutex.get());
    record_ = nullptr;
  }

 private:
  MutexRecord* record_;
  bool timedOut_ = false;
};

}  // namespace QV
