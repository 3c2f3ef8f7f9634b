#pragma once

#include <compare>
#include <functional>

// A stable reference to an entry of one network. It stays valid while its
// entry lives; handles order by the entry's address.
template <class Entry>
class EntryHandle {
 public:
  EntryHandle() = default;
  explicit EntryHandle(Entry* entry) : m_entry(entry) {}
  Entry* operator->() const { return m_entry; }
  Entry& operator*() const { return *m_entry; }
  Entry* get() const { return m_entry; }
  explicit operator bool() const { return m_entry != nullptr; }
  friend bool operator==(EntryHandle a, EntryHandle b) { return a.m_entry == b.m_entry; }
  friend std::strong_ordering operator<=>(EntryHandle a, EntryHandle b) {
    return std::compare_three_way{}(a.m_entry, b.m_entry);
  }

 private:
  Entry* m_entry = nullptr;
};

struct NodeEntry;
struct ArcEntry;
using NodeHandle = EntryHandle<NodeEntry>;
using ArcHandle = EntryHandle<ArcEntry>;
