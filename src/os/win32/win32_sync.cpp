/*
 * Implements Sync over the C runtime thread start, kernel handles and critical sections. A new
 * thread receives its procedure and argument through a heap block that the trampoline takes over
 * and frees. Mutexes and events are created unnamed or named, and the handles returned here are
 * closed with CloseHandle.
 */
#include "os/win32/win32_sync.h"

#include <process.h>

#include <new>

#include "os/win32/windows_api.h"

namespace os {
namespace win32 {
namespace {

// Carries both values across _beginthreadex, which passes only one pointer.
struct ThreadStart {
  ThreadProc proc;
  void* arg;
};

unsigned __stdcall ThreadTrampoline(void* param) {
  // The block is copied and freed before proc runs, so it is gone even if proc never returns;
  // proc's result becomes the thread exit code.
  ThreadStart start = *static_cast<ThreadStart*>(param);
  delete static_cast<ThreadStart*>(param);
  return start.proc(start.arg);
}

class Win32CriticalSection final : public CriticalSection {
 public:
  // Lives from construction to destruction; each Enter must be paired with a Leave on the same
  // thread.
  Win32CriticalSection() { ::InitializeCriticalSection(&section_); }
  ~Win32CriticalSection() override { ::DeleteCriticalSection(&section_); }
  void Enter() override { ::EnterCriticalSection(&section_); }
  void Leave() override { ::LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace

// The thread is created suspended, so the caller must call ResumeThread before proc runs; nullptr
// means that either the allocation or the thread creation failed.
Handle Win32Sync::BeginThreadSuspended(ThreadProc proc, void* arg, std::uint32_t* threadId) {
  ThreadStart* start = new (std::nothrow) ThreadStart{proc, arg};
  if (start == nullptr) return nullptr;
  unsigned id = 0;
  const uintptr_t handle = ::_beginthreadex(nullptr, 0, &ThreadTrampoline, start, CREATE_SUSPENDED, &id);
  // The trampoline never ran, so the block is freed here.
  if (handle == 0) {
    delete start;
    return nullptr;
  }
  if (threadId != nullptr) *threadId = id;
  return reinterpret_cast<Handle>(handle);
}

std::uint32_t Win32Sync::ResumeThread(Handle thread) { return ::ResumeThread(thread); }

std::uint32_t Win32Sync::GetCurrentThreadId() { return ::GetCurrentThreadId(); }

std::uint32_t Win32Sync::WaitForSingleObject(Handle handle, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(handle, milliseconds);
}

bool Win32Sync::CloseHandle(Handle handle) { return ::CloseHandle(handle) != FALSE; }

std::unique_ptr<CriticalSection> Win32Sync::NewCriticalSection() {
  // nothrow may leave the returned pointer empty when allocation fails.
  return std::unique_ptr<CriticalSection>(new (std::nothrow) Win32CriticalSection());
}

Handle Win32Sync::CreateMutex(bool initialOwner, const std::wstring& name) {
  // An empty name gives an unnamed mutex.
  return ::CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, name.empty() ? nullptr : name.c_str());
}

bool Win32Sync::ReleaseMutex(Handle mutex) { return ::ReleaseMutex(mutex) != FALSE; }

Handle Win32Sync::CreateEvent(bool manualReset, bool initialState) {
  return ::CreateEventW(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE, nullptr);
}

bool Win32Sync::SetEvent(Handle event) { return ::SetEvent(event) != FALSE; }
bool Win32Sync::ResetEvent(Handle event) { return ::ResetEvent(event) != FALSE; }

std::uint32_t Win32Sync::GetLastError() { return ::GetLastError(); }
void Win32Sync::SetLastError(std::uint32_t error) { ::SetLastError(error); }

}  // namespace win32
}  // namespace os
