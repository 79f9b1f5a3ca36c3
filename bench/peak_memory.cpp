// Replaces the global operator new and delete of the benchmark binary with counting ones.
#include "peak_memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
namespace {

// Both counters are in malloc_usable_size units, which can exceed the requested sizes; g_peak is
// the highest g_live since the last ResetPeak.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t size) {
  // A zero-size request gets one byte, so new still returns a distinct non-null block.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  // fetch_add returns the old total, so adding the size again gives the total that includes this
  // block.
  const std::size_t live = g_live.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                           malloc_usable_size(block);
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  // The peak is raised only while live exceeds it; a failed exchange reloads peak, so a higher
  // value stored by another thread ends the loop.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  // This subtracts the same usable size that Allocate added, so the block must have come from
  // Allocate.
  g_live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

std::size_t LiveBytes() { return g_live.load(std::memory_order_relaxed); }
std::size_t PeakBytes() { return g_peak.load(std::memory_order_relaxed); }
// A caller reads LiveBytes before an operation and ResetPeak; PeakBytes minus that reading is then
// the operation's own high-water mark.
void ResetPeak() { g_peak.store(g_live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace bench

void* operator new(std::size_t size) {
  void* block = bench::Allocate(size);
  // The throwing forms turn a null block into bad_alloc, while the nothrow forms return null.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return bench::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return bench::Allocate(size); }
void operator delete(void* block) noexcept { bench::Free(block); }
void operator delete[](void* block) noexcept { bench::Free(block); }
void operator delete(void* block, std::size_t) noexcept { bench::Free(block); }
void operator delete[](void* block, std::size_t) noexcept { bench::Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { bench::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { bench::Free(block); }
