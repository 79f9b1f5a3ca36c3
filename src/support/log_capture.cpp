/*
 * Keeps the statements made while a ScopedLogCapture lives in one process-wide vector guarded by a
 * mutex. The constructor allocates it and raises the flag, the destructor lowers the flag and
 * frees it, and the flag lets statements outside any capture return without taking the lock.
 */
#include <atomic>
#include <mutex>

#include "support/log.h"
#include "support/log_capture_hook.h"

namespace QV {
namespace {

std::mutex& CaptureLock() {
  static std::mutex lock;
  return lock;
}

// Lets a statement skip the lock when no capture lives.
std::atomic<bool> g_capturing{false};

std::vector<testing::ScopedLogCapture::Statement>*& Captured() {
  static std::vector<testing::ScopedLogCapture::Statement>* captured = nullptr;
  return captured;
}

}  // namespace

bool IsLogCaptureActive() { return g_capturing.load(std::memory_order_acquire); }

void CaptureLogStatement(std::uint32_t level, const std::wstring& message, const wchar_t* functionName, int line) {
  if (!g_capturing.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(CaptureLock());
  // The flag may have read true just before the destructor freed the vector, so the pointer is
  // checked again under the lock.
  if (Captured() == nullptr) return;
  Captured()->push_back({level, message, functionName != nullptr ? functionName : L"", line});
}

namespace testing {

ScopedLogCapture::ScopedLogCapture() {
  std::lock_guard<std::mutex> hold(CaptureLock());
  Captured() = new std::vector<Statement>();
  g_capturing.store(true, std::memory_order_release);
}

ScopedLogCapture::~ScopedLogCapture() {
  std::lock_guard<std::mutex> hold(CaptureLock());
  g_capturing.store(false, std::memory_order_release);
  delete Captured();
  Captured() = nullptr;
}

std::vector<ScopedLogCapture::Statement> ScopedLogCapture::statements() const {
  std::lock_guard<std::mutex> hold(CaptureLock());
  // Returns a copy, so callers read it without holding the lock; outside a capture the list is
  // empty.
  return Captured() != nullptr ? *Captured() : std::vector<Statement>();
}

std::vector<std::wstring> ScopedLogCapture::messages() const {
  std::vector<std::wstring> texts;
  for (const Statement& statement : statements()) texts.push_back(statement.message);
  return texts;
}

}  // namespace testing
}  // namespace QV
