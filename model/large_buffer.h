#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// Storage for big arrays: blocks of a few megabytes and more are placed on
// huge-page boundaries and offered to the kernel for huge pages, since
// touching fresh memory a small page at a time can cost more than the
// computation that fills it. Small blocks come from the ordinary heap.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes) noexcept;

// An uninitialised array of trivially constructible elements in such storage.
template <class T>
class LargeArray {
 public:
  LargeArray() = default;
  explicit LargeArray(size_t count)
      : m_data(static_cast<T*>(AllocateLarge(count * sizeof(T)))), m_count(count) {}
  LargeArray(LargeArray&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_count, other.m_count);
    return *this;
  }
  ~LargeArray() {
    if (m_data) FreeLarge(m_data, m_count * sizeof(T));
  }
  T* get() const { return m_data; }
  T& operator[](size_t i) const { return m_data[i]; }

 private:
  T* m_data = nullptr;
  size_t m_count = 0;
};
