#include "large_buffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeFrom = kHugePage;

size_t RoundUp(size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateLarge(size_t bytes, size_t* actual) {
  if (bytes < kLargeFrom) {
    *actual = bytes;
    return ::operator new(bytes == 0 ? 1 : bytes);
  }
  const size_t rounded = RoundUp(bytes);
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (!memory) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  madvise(memory, rounded, MADV_HUGEPAGE);  // a hint; refused means small pages
#endif
  *actual = rounded;
  return memory;
}

void FreeLarge(void* memory, size_t actual) noexcept {
  if (actual < kLargeFrom) {
    ::operator delete(memory);
    return;
  }
  std::free(memory);
}
