#pragma once
// Memory for buffers of megabytes (rasters, gradient images): from 1 MiB up it is made of whole
// 2 MiB-aligned blocks the kernel may back with huge pages, where a fresh 4 MiB raster would
// otherwise cost a thousand page faults on its first frame. Smaller sizes come from operator new.
#include <cstddef>
#include <vector>

namespace base {

// `count` objects of `size` bytes; throws std::bad_alloc when the memory cannot be had (or
// std::bad_array_new_length when the product overflows). `free_large` takes the same two.
void* allocate_large(std::size_t count, std::size_t size);
void free_large(void* p, std::size_t count, std::size_t size) noexcept;

template <class T>
struct LargeBufferAllocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  LargeBufferAllocator() noexcept = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n, sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { free_large(p, n, sizeof(T)); }

  template <class U>
  friend bool operator==(const LargeBufferAllocator&, const LargeBufferAllocator<U>&) noexcept {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargeBufferAllocator<T>>;

}  // namespace base
