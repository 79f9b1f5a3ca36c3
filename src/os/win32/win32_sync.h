/*
 * Declares the Windows Sync backend: threads started suspended, waits, critical sections, mutexes,
 * events and the thread's last-error value.
 */
#pragma once

#include "os/sync.h"

namespace os {
namespace win32 {

class Win32Sync final : public Sync {
 public:
  // Returns a handle to a suspended thread; ResumeThread starts it and CloseHandle releases it.
  Handle BeginThreadSuspended(ThreadProc proc, void* arg, std::uint32_t* threadId) override;
  std::uint32_t ResumeThread(Handle thread) override;
  std::uint32_t GetCurrentThreadId() override;
  std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) override;
  bool CloseHandle(Handle handle) override;
  // The result may be empty.
  std::unique_ptr<CriticalSection> NewCriticalSection() override;
  Handle CreateMutex(bool initialOwner, const std::wstring& name) override;
  bool ReleaseMutex(Handle mutex) override;
  Handle CreateEvent(bool manualReset, bool initialState) override;
  bool SetEvent(Handle event) override;
  bool ResetEvent(Handle event) override;
  std::uint32_t GetLastError() override;
  void SetLastError(std::uint32_t error) override;
};

}  // namespace win32
}  // namespace os
