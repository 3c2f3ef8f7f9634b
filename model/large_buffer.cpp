#include "large_buffer.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeFrom = kHugePage;

// Freed large blocks kept for the next request of about their size. The C
// library hands blocks of this size straight back to the kernel, and a run
// that asks for them again pays for every page to be mapped and cleared anew,
// which can take longer than the run's own work. A bounded number is kept.
constexpr size_t kKeepBlocks = 32;
constexpr size_t kKeepBytes = size_t{1} << 30;

struct KeptBlocks {
  struct Block {
    void* memory;
    size_t bytes;
  };
  std::mutex mutex;
  std::vector<Block> blocks;
  size_t bytes = 0;
};

// Never destroyed: blocks may be freed during static destruction.
KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}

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
  {
    KeptBlocks& kept = Kept();
    std::lock_guard lock(kept.mutex);
    // The smallest kept block that fits, if it is not much bigger.
    size_t best = kept.blocks.size();
    for (size_t i = 0; i < kept.blocks.size(); ++i) {
      const size_t size = kept.blocks[i].bytes;
      if (size >= rounded && size <= 2 * rounded &&
          (best == kept.blocks.size() || size < kept.blocks[best].bytes))
        best = i;
    }
    if (best != kept.blocks.size()) {
      const KeptBlocks::Block block = kept.blocks[best];
      kept.blocks.erase(kept.blocks.begin() + static_cast<std::ptrdiff_t>(best));
      kept.bytes -= block.bytes;
      *actual = block.bytes;
      return block.memory;
    }
  }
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
  {
    KeptBlocks& kept = Kept();
    std::lock_guard lock(kept.mutex);
    if (kept.blocks.size() < kKeepBlocks && kept.bytes + actual <= kKeepBytes) {
      try {
        kept.blocks.push_back({memory, actual});
        kept.bytes += actual;
        return;
      } catch (...) {
      }
    }
  }
  std::free(memory);
}
