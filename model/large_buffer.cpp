#include "large_buffer.h"

#include <cstdint>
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

// Large blocks are mapped directly rather than taken from the C library's
// heap, which may keep blocks of some megabytes after they are freed: freeing
// one hands its pages back to the system at once.
void* AllocateLarge(size_t bytes, size_t* actual, bool hugePages, bool populate) {
  if (bytes < kLargeFrom) {
    *actual = bytes;
    return ::operator new(bytes == 0 ? 1 : bytes);
  }
#if defined(__linux__)
  if (!hugePages) {
    const size_t rounded = RoundUp(bytes);
    void* mapped = mmap(nullptr, rounded, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_NOHUGEPAGE)
    madvise(mapped, rounded, MADV_NOHUGEPAGE);
#endif
    *actual = rounded;
    return mapped;
  }
#endif
  const size_t rounded = RoundUp(bytes);
#if defined(__linux__)
  // Map a huge page more than asked and trim both ends to a boundary.
  const size_t span = rounded + kHugePage;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = aligned + rounded;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  void* memory = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(memory, rounded, MADV_HUGEPAGE);  // a hint; refused means small pages
#endif
#else
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (!memory) throw std::bad_alloc();
#endif
  *actual = rounded;
  return memory;
}

void FreeLarge(void* memory, size_t actual) noexcept {
  if (actual < kLargeFrom) {
    ::operator delete(memory);
    return;
  }
#if defined(__linux__)
  munmap(memory, actual);
#else
  std::free(memory);
#endif
}
