#pragma once

#include <cstddef>

// Replaces the global operator new of the test program it is linked into, so
// that a test can make large allocations fail with std::bad_alloc, as they do
// when a file needs more memory than there is.
class FailLargeAllocations {
 public:
  // While this lives, every operator new of `bytes` or more throws.
  explicit FailLargeAllocations(size_t bytes);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
  // How many allocations were refused so far.
  static size_t Refused();
};
