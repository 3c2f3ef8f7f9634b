#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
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
// Every node has two of these, most of them small or empty: the index itself
// is one block's worth of bytes, and only an index that outgrows one block
// allocates its list of blocks.
class ArcIndex {
  struct Block {
    IndexItem* items = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;  // 0: borrowed, the network owns the items
  };
  struct Many {
    std::vector<Block> blocks;
    size_t size = 0;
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
  size_t size() const { return IsMany() ? AsMany()->size : m_one.size; }
  bool empty() const { return size() == 0; }

  const_iterator find(NodeHandle key) const {
    if (empty()) return end();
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

  // While the index has one block, m_one is that block. Once it has more,
  // m_one.capacity is kMany and m_one.items holds the address of its Many.
  static constexpr uint32_t kMany = UINT32_MAX;
  bool IsMany() const { return m_one.capacity == kMany; }
  Many* AsMany() const { return reinterpret_cast<Many*>(m_one.items); }

  const Block* Blocks() const { return IsMany() ? AsMany()->blocks.data() : &m_one; }
  Block* Blocks() { return IsMany() ? AsMany()->blocks.data() : &m_one; }
  size_t BlockCount() const { return IsMany() ? AsMany()->blocks.size() : (m_one.size ? 1 : 0); }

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
      if (!IsMany()) {
        auto many = std::make_unique<Many>();
        many->blocks.reserve(2);
        many->blocks.push_back(m_one);
        many->size = m_one.size;
        m_one = {reinterpret_cast<IndexItem*>(many.release()), 0, kMany};
      }
      std::vector<Block>& blocks = AsMany()->blocks;
      blocks.reserve(blocks.size() + 1);
      block = &blocks[b];
      Block fresh;
      Reserve(fresh, kBlockMax);
      if (b + 1 == blocks.size() && pos == block->size) {
        // Appending in key order: start a fresh block rather than leave two
        // half-full ones behind.
        fresh.items[0] = {key, arc};
        fresh.size = 1;
        blocks.push_back(fresh);
        ++AsMany()->size;
        return true;
      }
      const uint32_t half = block->size / 2;
      fresh.size = block->size - half;
      std::memcpy(static_cast<void*>(fresh.items), block->items + half,
                  fresh.size * sizeof(IndexItem));
      block->size = half;
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, fresh);
      if (!(key < blocks[b + 1].items[0].first)) ++b;
      block = &blocks[b];
      pos = LowerBound(*block, key);
    }
    Reserve(*block, block->size + 1);
    std::memmove(static_cast<void*>(block->items + pos + 1), block->items + pos,
                 (block->size - pos) * sizeof(IndexItem));
    block->items[pos] = {key, arc};
    ++block->size;
    if (IsMany()) ++AsMany()->size;
    return true;
  }

  bool Erase(NodeHandle key) {
    if (empty()) return false;
    const size_t b = BlockFor(key);
    Block& block = Blocks()[b];
    const uint32_t pos = LowerBound(block, key);
    if (pos == block.size || block.items[pos].first != key) return false;
    std::memmove(static_cast<void*>(block.items + pos), block.items + pos + 1,
                 (block.size - pos - 1) * sizeof(IndexItem));
    --block.size;
    if (!IsMany()) {
      if (block.size == 0) Free(block);
      return true;
    }
    Many* many = AsMany();
    --many->size;
    if (block.size == 0) {
      Free(block);
      many->blocks.erase(many->blocks.begin() + static_cast<std::ptrdiff_t>(b));
      if (many->blocks.empty()) {
        delete many;
        m_one = Block{};
      }
    }
    return true;
  }

  // Makes the index borrow `count` items sorted by key without repeats.
  void Borrow(IndexItem* items, uint32_t count) {
    Release();
    if (count <= kBlockMax) {
      m_one = {count ? items : nullptr, count, 0};
      return;
    }
    auto many = std::make_unique<Many>();
    many->size = count;
    many->blocks.reserve((count + kBlockMax - 1) / kBlockMax);
    for (uint32_t i = 0; i < count; i += kBlockMax)
      many->blocks.push_back({items + i, std::min(kBlockMax, count - i), 0});
    m_one = {reinterpret_cast<IndexItem*>(many.release()), 0, kMany};
  }

  void Release() {
    if (IsMany()) {
      Many* many = AsMany();
      for (Block& block : many->blocks) Free(block);
      delete many;
    } else {
      Free(m_one);
    }
    m_one = Block{};
  }

  Block m_one;
};
static_assert(sizeof(ArcIndex) == 16);
