// Threads, critical sections, named mutexes and events, as the Win32 kernel offers them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/types.h"

namespace os {

// The body of a thread started through the seam; its result is the thread's exit code.
using ThreadProc = std::uint32_t (*)(void* arg);

// A Win32 critical section: recursive, owned by the entering thread.
class CriticalSection {
 public:
  virtual ~CriticalSection() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

class Sync {
 public:
  virtual ~Sync() = default;

  // _beginthreadex with default security and stack, created suspended. Returns the thread's
  // handle and writes its id, or returns null (0) and leaves threadId alone on failure.
  virtual Handle BeginThreadSuspended(ThreadProc proc, void* arg, std::uint32_t* threadId) = 0;
  // Returns the previous suspend count, or kResumeFailed.
  virtual std::uint32_t ResumeThread(Handle thread) = 0;
  virtual std::uint32_t GetCurrentThreadId() = 0;

  // kWaitObject0, kWaitAbandoned (a mutex whose owner ended without releasing it), kWaitTimeout
  // or kWaitFailed.
  virtual std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) = 0;
  virtual bool CloseHandle(Handle handle) = 0;

  virtual std::unique_ptr<CriticalSection> NewCriticalSection() = 0;

  // CreateMutexW with default security. An empty name creates an unnamed mutex. Returns null on
  // failure; the last error is kErrorAlreadyExists when a named mutex was opened, not created.
  virtual Handle CreateMutex(bool initialOwner, const std::wstring& name) = 0;
  virtual bool ReleaseMutex(Handle mutex) = 0;

  // CreateEventW without a name.
  virtual Handle CreateEvent(bool manualReset, bool initialState) = 0;
  virtual bool SetEvent(Handle event) = 0;
  virtual bool ResetEvent(Handle event) = 0;

  virtual std::uint32_t GetLastError() = 0;
  virtual void SetLastError(std::uint32_t error) = 0;
};

}  // namespace os
