// Large pages are a Linux matter; elsewhere the advice is not given.
#include "runtime/large_pages.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nimtor {

void adviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which must not become the divisor below.
  if (bytes < kLargePage || pageSize <= 0) return;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down, since madvise needs an aligned start: with 4096-byte
  // pages, 5000 to 20000 becomes 8192 to 16384.
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + bytes) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

}  // namespace nimtor
