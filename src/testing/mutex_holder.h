// Another owner of a named mutex, as a process of the suite would be: a simulated thread that
// takes the mutex and keeps it until the holder lets go. It blocks in a simulated wait, so a
// virtual clock runs on while it holds the mutex.
#pragma once

#include <string>

#include "os/machine.h"
#include "os/unique_handle.h"

namespace QV {
namespace testing {

class NamedMutexHolder {
 public:
  // Returns once the mutex is held.
  explicit NamedMutexHolder(const std::wstring& name);
  ~NamedMutexHolder();  // lets go and waits for the thread
  NamedMutexHolder(const NamedMutexHolder&) = delete;
  NamedMutexHolder& operator=(const NamedMutexHolder&) = delete;

  void LetGo();

 private:
  static std::uint32_t Hold(void* arg);

  std::wstring name_;
  os::UniqueKernelHandle taken_;
  os::UniqueKernelHandle release_;
  os::UniqueKernelHandle thread_;
};

}  // namespace testing
}  // namespace QV
