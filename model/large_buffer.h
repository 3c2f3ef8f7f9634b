#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// Storage for big arrays: blocks of a few megabytes and more are placed on
// huge-page boundaries and offered to the kernel for huge pages, since
// touching fresh memory a small page at a time can cost more than the
// computation that fills it. Small blocks come from the ordinary heap.
// `actual` receives the size of the block, which FreeLarge wants back.
void* AllocateLarge(size_t bytes, size_t* actual);
void FreeLarge(void* memory, size_t actual) noexcept;

// An uninitialised array of trivially constructible elements in such storage.
template <class T>
class LargeArray {
 public:
  LargeArray() = default;
  explicit LargeArray(size_t count)
      : m_data(static_cast<T*>(AllocateLarge(count * sizeof(T), &m_bytes))) {}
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
