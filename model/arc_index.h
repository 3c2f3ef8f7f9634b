#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "entry_handle.h"

// One element of a node's arc index: the node at the other end, and the arc.
struct IndexItem {
  NodeHandle first;
  ArcHandle second;
};
static_assert(std::is_trivially_copyable_v<IndexItem>);

// A node's incoming or outgoing arcs, keyed and ordered by the handle of the
// node at the other end, read like a std::map. Items sit in sorted blocks of
// bounded size: lookups are binary searches, an insert or erase moves at most
// one block, so a hub with very many arcs added in any order stays cheap.
// The blocks a network copy builds borrow one array the network owns, which
// spares an allocation per node; a block copies itself out before it grows.
class ArcIndex {
  struct Block {
    IndexItem* items = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;  // 0: borrowed, the network owns the items
  };

 public:
  using key_type = NodeHandle;
  using mapped_type = ArcHandle;
  using value_type = IndexItem;
  using size_type = size_t;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = IndexItem;
    using difference_type = std::ptrdiff_t;
    using pointer = const IndexItem*;
    using reference = const IndexItem&;

    const_iterator() = default;
    const_iterator(const Block* block, uint32_t pos) : m_block(block), m_pos(pos) {}
    reference operator*() const { return m_block->items[m_pos]; }
    pointer operator->() const { return &m_block->items[m_pos]; }
    const_iterator& operator++() {
      if (++m_pos == m_block->size) {
        ++m_block;
        m_pos = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    const Block* m_block = nullptr;
    uint32_t m_pos = 0;
  };
  using iterator = const_iterator;

  ArcIndex() = default;
  ArcIndex(const ArcIndex&) = delete;
  ArcIndex& operator=(const ArcIndex&) = delete;
  ~ArcIndex() { Release(); }

  const_iterator begin() const { return {Blocks(), 0}; }
  const_iterator end() const { return {Blocks() + BlockCount(), 0}; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  const_iterator find(NodeHandle key) const {
    if (m_size == 0) return end();
    const Block* block = Blocks() + BlockFor(key);
    const uint32_t pos = LowerBound(*block, key);
    if (pos == block->size || block->items[pos].first != key) return end();
    return {block, pos};
  }
  bool contains(NodeHandle key) const { return find(key) != end(); }
  size_t count(NodeHandle key) const { return contains(key) ? 1 : 0; }

 private:
  friend class CNetwork;
  friend class CNetworkBuilder;

  // Blocks beyond this size split.
  static constexpr uint32_t kBlockMax = 256;

  const Block* Blocks() const { return m_many.empty() ? &m_one : m_many.data(); }
  Block* Blocks() { return m_many.empty() ? &m_one : m_many.data(); }
  size_t BlockCount() const { return m_many.empty() ? (m_one.size ? 1 : 0) : m_many.size(); }

  static uint32_t LowerBound(const Block& block, NodeHandle key) {
    const IndexItem* it =
        std::lower_bound(block.items, block.items + block.size, key,
                         [](const IndexItem& item, NodeHandle k) { return item.first < k; });
    return static_cast<uint32_t>(it - block.items);
  }

  // The block that holds `key` or would receive it. Blocks are never empty.
  size_t BlockFor(NodeHandle key) const {
    const size_t count = BlockCount();
    if (count <= 1) return 0;
    const Block* blocks = Blocks();
    const Block* it =
        std::upper_bound(blocks + 1, blocks + count, key,
                         [](NodeHandle k, const Block& block) { return k < block.items[0].first; });
    return static_cast<size_t>(it - blocks) - 1;
  }

  // Gives `block` its own storage for at least `need` items.
  static void Reserve(Block& block, uint32_t need) {
    if (need <= block.capacity) return;
    const uint32_t capacity = std::max({need, std::min(block.capacity * 2, kBlockMax), 4u});
    auto* items = static_cast<IndexItem*>(::operator new(capacity * sizeof(IndexItem)));
    if (block.size)
      std::memcpy(static_cast<void*>(items), block.items, block.size * sizeof(IndexItem));
    Free(block);
    block.items = items;
    block.capacity = capacity;
  }

  static void Free(Block& block) {
    if (block.capacity) ::operator delete(block.items);
    block.items = nullptr;
    block.capacity = 0;
  }

  // False, and nothing changes, when `key` is there already.
  bool Insert(NodeHandle key, ArcHandle arc) {
    size_t b = BlockFor(key);
    Block* block = Blocks() + b;
    uint32_t pos = LowerBound(*block, key);
    if (pos < block->size && block->items[pos].first == key) return false;
    if (block->size >= kBlockMax) {
      m_many.reserve(std::max<size_t>(m_many.size() + 1, 2));
      if (m_many.size() == 0) {
        m_many.push_back(m_one);
        m_one = Block{};
      }
      block = &m_many[b];
      Block fresh;
      Reserve(fresh, kBlockMax);
      if (b + 1 == m_many.size() && pos == block->size) {
        // Appending in key order: start a fresh block rather than leave two
        // half-full ones behind.
        fresh.items[0] = {key, arc};
        fresh.size = 1;
        m_many.push_back(fresh);
        ++m_size;
        return true;
      }
      const uint32_t half = block->size / 2;
      fresh.size = block->size - half;
      std::memcpy(static_cast<void*>(fresh.items), block->items + half,
                  fresh.size * sizeof(IndexItem));
      block->size = half;
      m_many.insert(m_many.begin() + static_cast<std::ptrdiff_t>(b) + 1, fresh);
      if (!(key < m_many[b + 1].items[0].first)) ++b;
      block = &m_many[b];
      pos = LowerBound(*block, key);
    }
    Reserve(*block, block->size + 1);
    std::memmove(static_cast<void*>(block->items + pos + 1), block->items + pos,
                 (block->size - pos) * sizeof(IndexItem));
    block->items[pos] = {key, arc};
    ++block->size;
    ++m_size;
    return true;
  }

  bool Erase(NodeHandle key) {
    if (m_size == 0) return false;
    const size_t b = BlockFor(key);
    Block& block = Blocks()[b];
    const uint32_t pos = LowerBound(block, key);
    if (pos == block.size || block.items[pos].first != key) return false;
    std::memmove(static_cast<void*>(block.items + pos), block.items + pos + 1,
                 (block.size - pos - 1) * sizeof(IndexItem));
    --block.size;
    --m_size;
    if (block.size == 0) {
      Free(block);
      if (!m_many.empty()) m_many.erase(m_many.begin() + static_cast<std::ptrdiff_t>(b));
    }
    return true;
  }

  // Makes the index borrow `count` items sorted by key without repeats.
  void Borrow(IndexItem* items, uint32_t count) {
    Release();
    m_size = count;
    if (count <= kBlockMax) {
      m_one = {count ? items : nullptr, count, 0};
      return;
    }
    m_many.reserve((count + kBlockMax - 1) / kBlockMax);
    for (uint32_t i = 0; i < count; i += kBlockMax)
      m_many.push_back({items + i, std::min(kBlockMax, count - i), 0});
  }

  void Release() {
    Free(m_one);
    m_one.size = 0;
    for (Block& block : m_many) Free(block);
    m_many.clear();
    m_size = 0;
  }

  Block m_one;                // the only block while the index is small
  std::vector<Block> m_many;  // all blocks once it has outgrown one
  size_t m_size = 0;
};
