#include "large_buffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeFrom = kHugePage;

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeFrom) return ::operator new(bytes == 0 ? 1 : bytes);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (!memory) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  madvise(memory, rounded, MADV_HUGEPAGE);  // a hint; refused means small pages
#endif
  return memory;
}

void FreeLarge(void* memory, size_t bytes) noexcept {
  if (bytes < kLargeFrom)
    ::operator delete(memory);
  else
    std::free(memory);
}
