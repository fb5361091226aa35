// Memory for large tables read in no order. On small pages nearly every such read misses
// the TLB, and the first one in each page faults it in; large pages, where the system
// has them, cut both (a million-line source of labels assembles in a third less time).
#pragma once

#include <cstddef>
#include <new>

namespace nimtor {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Asks for large pages over the whole pages within [data, data + bytes). Advice only:
// where the system has none, nothing changes.
void adviseLargePages(void* data, std::size_t bytes);

// Allocates blocks of a large page or more at a large page's boundary, advised to use
// large pages; smaller ones as usual.
template <class T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargePage) return static_cast<T*>(::operator new(bytes));
    void* data = ::operator new (bytes, std::align_val_t{kLargePage});
    adviseLargePages(data, bytes);
    return static_cast<T*>(data);
  }
  void deallocate(T* data, std::size_t n) noexcept {
    if (n * sizeof(T) < kLargePage)
      ::operator delete(data);
    else
      ::operator delete (data, std::align_val_t{kLargePage});
  }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace nimtor
