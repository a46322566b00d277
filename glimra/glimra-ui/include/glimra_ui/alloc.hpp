#pragma once
// The counting allocator behind the report's allocation figures. It is installed as the process
// allocator only in builds with the CMake option GLIMRA_PERF_ALLOC; otherwise every counter
// stays 0 and the report says the figures are not available.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace glimra_ui::alloc {

extern std::atomic<std::uint64_t> ASIGNACIONES, BYTES, LIBERACIONES;

struct ThreadCounters {
  std::uint64_t allocations = 0, bytes = 0, frees = 0;
};
// The calling thread's counters.
const ThreadCounters& thread_counters();

// Counts, then delegates to the system's heap.
struct ContadorAlloc {
  static void* alloc(std::size_t size);
  static void* alloc_zeroed(std::size_t size);
  static void* realloc(void* p, std::size_t old_size, std::size_t new_size);
  static void dealloc(void* p);
};

}  // namespace glimra_ui::alloc
