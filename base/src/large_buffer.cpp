#include "base/large_buffer.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace base {

namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;
// From here up a buffer is its own mapping anyway (the allocator's threshold): one huge page does
// for what would be 256 to 512 faults.
constexpr std::size_t kLarge = std::size_t{1} << 20;

std::size_t whole_blocks(std::size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

}  // namespace

void* allocate_large(std::size_t count, std::size_t size) {
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) throw std::bad_array_new_length();
  const std::size_t bytes = count * size;
  if (bytes < kLarge) return ::operator new(bytes == 0 ? 1 : bytes);
  if (bytes > static_cast<std::size_t>(-1) - 2 * kHuge) throw std::bad_alloc();
  const std::size_t blocks = whole_blocks(bytes);
  // One block more than asked, so an aligned run fits; the slack on either side goes back.
  const std::size_t span = blocks + kHuge;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::uintptr_t end = start + span, used = aligned + blocks; end > used)
    ::munmap(reinterpret_cast<void*>(used), end - used);
  auto* p = reinterpret_cast<void*>(aligned);
  (void)::madvise(p, blocks, MADV_HUGEPAGE);  // a hint: without huge pages it is plain memory
  return p;
}

void free_large(void* p, std::size_t count, std::size_t size) noexcept {
  if (p == nullptr) return;
  const std::size_t bytes = count * size;
  if (bytes < kLarge) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, whole_blocks(bytes));
}

}  // namespace base
