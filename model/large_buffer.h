#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// Storage for big arrays: blocks of a few megabytes and more are mapped
// directly, so that freeing one returns its pages at once. With
// `hugePages` they are placed on huge-page boundaries and offered to the
// kernel for huge pages, which suits arrays a computation sweeps again and
// again (fewer translation misses); storage that is filled once and then
// visited here and there (the entries of a network) does better without,
// since faulting in a huge page costs more than the small pages it spares
// on machines where fresh memory is slow. Small blocks come from the
// ordinary heap. `actual` receives the size of the block, which FreeLarge
// wants back.
// With `populate` (small pages only), the pages are faulted in at once, for
// a block that will be filled whole right away: in one go the kernel does
// it faster than page by page.
void* AllocateLarge(size_t bytes, size_t* actual, bool hugePages = true, bool populate = false);
void FreeLarge(void* memory, size_t actual) noexcept;

// An uninitialised array of trivially constructible elements in such storage.
template <class T>
class LargeArray {
 public:
  LargeArray() = default;
  explicit LargeArray(size_t count, bool hugePages = true, bool populate = false)
      : m_data(static_cast<T*>(AllocateLarge(count * sizeof(T), &m_bytes, hugePages, populate))) {}
  LargeArray(LargeArray&& other) noexcept
      : m_bytes(std::exchange(other.m_bytes, 0)), m_data(std::exchange(other.m_data, nullptr)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_bytes, other.m_bytes);
    return *this;
  }
  ~LargeArray() {
    if (m_data) FreeLarge(m_data, m_bytes);
  }
  T* get() const { return m_data; }
  T& operator[](size_t i) const { return m_data[i]; }

 private:
  size_t m_bytes = 0;
  T* m_data = nullptr;
};
