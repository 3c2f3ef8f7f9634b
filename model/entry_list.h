#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "large_buffer.h"

template <class T>
class EntryList;

// The links that keep an entry in its list, and the number of the storage
// slot it occupies. Only the list changes them.
template <class T>
class ListLinks {
 public:
  // Dense number of the entry's slot in its list's storage: fixed while the
  // entry lives, handed to a later entry once it is gone. Lets a pass map
  // entries to array positions without touching them.
  uint32_t Slot() const { return m_slot; }

 private:
  friend class EntryList<T>;
  T* m_prev = nullptr;
  T* m_next = nullptr;
  uint32_t m_slot = 0;
};

// A doubly linked list in creation order whose entries live in chunks owned by
// the list. Entries never move, so pointers to them stay valid until they are
// erased; erasing is O(1); a list filled in one go after Reserve lies in one
// contiguous block in list order, which keeps copies and passes over it cheap.
template <class T>
class EntryList {
  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;

    Iter() = default;
    Iter(T* cur, const EntryList* list) : m_cur(cur), m_list(list) {}
    operator Iter<true>() const requires(!Const) { return {m_cur, m_list}; }
    reference operator*() const { return *m_cur; }
    pointer operator->() const { return m_cur; }
    Iter& operator++() {
      m_cur = EntryList::Next(m_cur);
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    Iter& operator--() {
      m_cur = m_cur ? EntryList::Prev(m_cur) : m_list->m_tail;
      return *this;
    }
    Iter operator--(int) {
      Iter old = *this;
      --*this;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.m_cur == b.m_cur; }

   private:
    T* m_cur = nullptr;
    const EntryList* m_list = nullptr;
  };

 public:
  using value_type = T;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  EntryList() = default;
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;
  EntryList(EntryList&& other) noexcept { Steal(other); }
  EntryList& operator=(EntryList&& other) noexcept {
    if (this != &other) {
      clear();
      Steal(other);
    }
    return *this;
  }
  ~EntryList() { clear(); }

  iterator begin() { return {m_head, this}; }
  iterator end() { return {nullptr, this}; }
  const_iterator begin() const { return {m_head, this}; }
  const_iterator end() const { return {nullptr, this}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  T& front() { return *m_head; }
  T& back() { return *m_tail; }
  const T& front() const { return *m_head; }
  const T& back() const { return *m_tail; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  // One past the highest slot number in use; every Slot() is below it.
  uint32_t SlotLimit() const { return m_slotCount; }

  // The entry in `slot`, which must hold one (in the list or detached).
  T* AtSlot(uint32_t slot) const {
    auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), slot,
                               [](uint32_t s, const Chunk& c) { return s < c.first; });
    const Chunk& c = *(it - 1);
    return c.base + (slot - c.first);
  }

  // Only the network adds and removes entries, so that what it derives from
  // its lists stays true until it changes them itself.
 private:
  friend class CNetwork;
  friend class CNetworkBuilder;

  // Makes room for `count` entries in one contiguous block, when the list
  // has no storage yet.
  void Reserve(size_t count) {
    if (m_chunks.empty() && count > 0) Grow(count, true);
  }

  // Appends a value-initialised entry and returns it.
  T& Append() {
    void* memory;
    uint32_t slot;
    if (m_free) {
      FreeSlot* f = m_free;
      m_free = f->next;
      slot = f->slot;
      memory = f;
    } else {
      if (m_chunks.empty() || m_used == m_chunks.back().count)
        Grow(std::max<size_t>(kMinChunk, m_slotCount));
      const Chunk& c = m_chunks.back();
      slot = c.first + m_used;
      memory = c.base + m_used;
      ++m_used;
    }
    T* e;
    try {
      e = ::new (memory) T();
    } catch (...) {
      Release(memory, slot);
      throw;
    }
    Links(e).m_slot = slot;
    Links(e).m_prev = m_tail;
    if (m_tail)
      Links(m_tail).m_next = e;
    else
      m_head = e;
    m_tail = e;
    ++m_size;
    return *e;
  }

  void Erase(T& entry) {
    T* e = &entry;
    ListLinks<T>& l = Links(e);
    (l.m_prev ? Links(l.m_prev).m_next : m_head) = l.m_next;
    (l.m_next ? Links(l.m_next).m_prev : m_tail) = l.m_prev;
    const uint32_t slot = l.m_slot;
    e->~T();
    Release(e, slot);
    --m_size;
  }

  // Takes the entry out of the list without destroying it: its storage and
  // slot stay reserved, and its links still name the neighbours it had, so
  // that Reattach can put it back exactly where it was.
  void Detach(T& entry) {
    T* e = &entry;
    ListLinks<T>& l = Links(e);
    (l.m_prev ? Links(l.m_prev).m_next : m_head) = l.m_next;
    (l.m_next ? Links(l.m_next).m_prev : m_tail) = l.m_prev;
    --m_size;
  }

  // Puts a detached entry back after the neighbour it had before it when it
  // was detached. That neighbour must be in the list again: entries come back
  // in the reverse order of their detaching.
  void Reattach(T& entry) {
    T* e = &entry;
    ListLinks<T>& l = Links(e);
    T* prev = l.m_prev;
    T* next = prev ? Links(prev).m_next : m_head;
    l.m_next = next;
    (prev ? Links(prev).m_next : m_head) = e;
    (next ? Links(next).m_prev : m_tail) = e;
    ++m_size;
  }

  // Destroys an entry that Detach took out, handing its slot on.
  void DestroyDetached(T& entry) {
    T* e = &entry;
    const uint32_t slot = Links(e).m_slot;
    e->~T();
    Release(e, slot);
  }

  void clear() {
    for (T* e = m_head; e;) {
      T* next = Links(e).m_next;
      e->~T();
      e = next;
    }
    for (const Chunk& c : m_chunks) FreeLarge(c.base, c.bytes);
    m_chunks.clear();
    m_head = m_tail = nullptr;
    m_free = nullptr;
    m_size = 0;
    m_used = 0;
    m_slotCount = 0;
  }

  struct Chunk {
    T* base;
    size_t bytes;    // as allocated
    uint32_t first;  // slot number of base
    uint32_t count;
  };
  struct FreeSlot {
    FreeSlot* next;
    uint32_t slot;
  };
  static_assert(sizeof(T) >= sizeof(FreeSlot) && alignof(T) >= alignof(FreeSlot));
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static constexpr size_t kMinChunk = 64;

  static ListLinks<T>& Links(T* e) { return *e; }
  static T* Next(const T* e) { return static_cast<const ListLinks<T>&>(*e).m_next; }
  static T* Prev(const T* e) { return static_cast<const ListLinks<T>&>(*e).m_prev; }

  // `exact`: the block will be filled whole now (a copy, a file read).
  void Grow(size_t count, bool exact = false) {
    m_chunks.reserve(m_chunks.size() + 1);
    size_t bytes = 0;
    T* base = static_cast<T*>(AllocateLarge(count * sizeof(T), &bytes, false, exact));
    m_chunks.push_back({base, bytes, m_slotCount, static_cast<uint32_t>(count)});
    m_slotCount += static_cast<uint32_t>(count);
    m_used = 0;
  }

  void Release(void* memory, uint32_t slot) { m_free = ::new (memory) FreeSlot{m_free, slot}; }

  void Steal(EntryList& other) {
    m_head = std::exchange(other.m_head, nullptr);
    m_tail = std::exchange(other.m_tail, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_chunks = std::move(other.m_chunks);
    other.m_chunks.clear();
    m_free = std::exchange(other.m_free, nullptr);
    m_used = std::exchange(other.m_used, 0);
    m_slotCount = std::exchange(other.m_slotCount, 0);
  }

  T* m_head = nullptr;
  T* m_tail = nullptr;
  size_t m_size = 0;
  std::vector<Chunk> m_chunks;
  FreeSlot* m_free = nullptr;
  uint32_t m_used = 0;  // slots handed out from the last chunk
  uint32_t m_slotCount = 0;
};
