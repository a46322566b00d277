/*
 * Counts heap allocations, bytes and frees, both for the whole process (relaxed atomics) and for
 * the calling thread (a thread_local record), and passes each request on to the C allocator. When
 * GLIMRA_PERF_ALLOC is defined, the global operator new and delete go through ContadorAlloc, so
 * every C++ heap allocation in the process shows up in these figures.
 */
#include "glimra_ui/alloc.hpp"

#include <cstdlib>
#include <new>

namespace glimra_ui::alloc {

// Process-wide totals. Relaxed ordering keeps each count exact, but the counts are not ordered
// with respect to other memory operations.
std::atomic<std::uint64_t> ASIGNACIONES{0}, BYTES{0}, LIBERACIONES{0};

namespace {
// Each thread has its own copy. thread_counters() returns the caller's copy, so it only reports
// that thread's allocations and frees.
thread_local ThreadCounters THREAD_COUNTERS;

void count_allocation(std::size_t bytes) {
  ASIGNACIONES.fetch_add(1, std::memory_order_relaxed);
  BYTES.fetch_add(bytes, std::memory_order_relaxed);
  ++THREAD_COUNTERS.allocations;
  THREAD_COUNTERS.bytes += bytes;
}
}  // namespace

const ThreadCounters& thread_counters() { return THREAD_COUNTERS; }

void* ContadorAlloc::alloc(std::size_t size) {
  count_allocation(size);
  return std::malloc(size);
}
void* ContadorAlloc::alloc_zeroed(std::size_t size) {
  count_allocation(size);
  return std::calloc(1, size);
}
void* ContadorAlloc::realloc(void* p, std::size_t old_size, std::size_t new_size) {
  // Only growth adds bytes: 100 → 160 adds 60, while 160 → 100 adds 0. Either way the call counts
  // as one allocation.
  count_allocation(new_size > old_size ? new_size - old_size : 0);
  return std::realloc(p, new_size);
}
void ContadorAlloc::dealloc(void* p) {
  LIBERACIONES.fetch_add(1, std::memory_order_relaxed);
  ++THREAD_COUNTERS.frees;
  std::free(p);
}

}  // namespace glimra_ui::alloc

#ifdef GLIMRA_PERF_ALLOC
// The process allocator, in builds that ask for the allocation figures.
void* operator new(std::size_t size) {
  // A zero-byte request is sent as one byte, so a null result can only mean failure, and it
  // becomes std::bad_alloc.
  if (void* p = glimra_ui::alloc::ContadorAlloc::alloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { glimra_ui::alloc::ContadorAlloc::dealloc(p); }
void operator delete(void* p, std::size_t) noexcept { glimra_ui::alloc::ContadorAlloc::dealloc(p); }
#endif
