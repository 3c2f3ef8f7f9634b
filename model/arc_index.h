#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "entry_handle.h"

// One element of a node's arc index: the node at the other end, and the arc.
struct IndexItem {
  NodeHandle first;
  ArcHandle second;
};

// A node's incoming or outgoing arcs, keyed and ordered by the handle of the
// node at the other end, read like a std::map. Items sit in sorted blocks of
// bounded size: lookups are binary searches, an insert moves at most one
// block, and a hub with very many arcs added in any order stays cheap.
class ArcIndex {
  using Block = std::vector<IndexItem>;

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
    const_iterator(const Block* block, size_t pos) : m_block(block), m_pos(pos) {}
    reference operator*() const { return (*m_block)[m_pos]; }
    pointer operator->() const { return &(*m_block)[m_pos]; }
    const_iterator& operator++() {
      if (++m_pos == m_block->size()) {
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
    size_t m_pos = 0;
  };
  using iterator = const_iterator;

  const_iterator begin() const { return {m_blocks.data(), 0}; }
  const_iterator end() const { return {m_blocks.data() + m_blocks.size(), 0}; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  const_iterator find(NodeHandle key) const {
    if (m_blocks.empty()) return end();
    const size_t b = BlockFor(key);
    const Block& block = m_blocks[b];
    const auto it = LowerBound(block, key);
    if (it == block.end() || it->first != key) return end();
    return {&block, static_cast<size_t>(it - block.begin())};
  }
  bool contains(NodeHandle key) const { return find(key) != end(); }
  size_t count(NodeHandle key) const { return contains(key) ? 1 : 0; }

 private:
  friend class CNetwork;

  // Blocks beyond this size split; a whole block is the most an insert or an
  // erase moves.
  static constexpr size_t kBlockMax = 256;

  static Block::const_iterator LowerBound(const Block& block, NodeHandle key) {
    return std::lower_bound(block.begin(), block.end(), key,
                            [](const IndexItem& item, NodeHandle k) { return item.first < k; });
  }

  // The block that holds `key` or would receive it. Blocks are never empty.
  size_t BlockFor(NodeHandle key) const {
    if (m_blocks.size() == 1) return 0;
    const auto it =
        std::upper_bound(m_blocks.begin() + 1, m_blocks.end(), key,
                         [](NodeHandle k, const Block& block) { return k < block.front().first; });
    return static_cast<size_t>(it - m_blocks.begin()) - 1;
  }

  // False, and nothing changes, when `key` is there already.
  bool Insert(NodeHandle key, ArcHandle arc) {
    if (m_blocks.empty()) {
      m_blocks.emplace_back().push_back({key, arc});
      m_size = 1;
      return true;
    }
    size_t b = BlockFor(key);
    auto pos = LowerBound(m_blocks[b], key);
    if (pos != m_blocks[b].end() && pos->first == key) return false;
    if (m_blocks[b].size() >= kBlockMax) {
      if (b + 1 == m_blocks.size() && pos == m_blocks[b].end()) {
        // Appending in key order: start a fresh block rather than leave two
        // half-full ones behind.
        Block& fresh = m_blocks.emplace_back();
        fresh.reserve(kBlockMax);
        fresh.push_back({key, arc});
        ++m_size;
        return true;
      }
      const size_t half = m_blocks[b].size() / 2;
      Block upper(m_blocks[b].begin() + static_cast<std::ptrdiff_t>(half), m_blocks[b].end());
      m_blocks[b].resize(half);
      m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
      if (!(key < m_blocks[b + 1].front().first)) ++b;
      pos = LowerBound(m_blocks[b], key);
    }
    m_blocks[b].insert(pos, {key, arc});
    ++m_size;
    return true;
  }

  bool Erase(NodeHandle key) {
    if (m_blocks.empty()) return false;
    const size_t b = BlockFor(key);
    Block& block = m_blocks[b];
    const auto pos = LowerBound(block, key);
    if (pos == block.end() || pos->first != key) return false;
    block.erase(pos);
    if (block.empty()) m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b));
    --m_size;
    return true;
  }

  // Replaces the contents with `items`, which must be sorted by key without
  // repeats.
  void Assign(std::vector<IndexItem>&& items) {
    m_blocks.clear();
    m_size = items.size();
    if (items.empty()) return;
    if (items.size() <= kBlockMax) {
      m_blocks.push_back(std::move(items));
      return;
    }
    for (size_t i = 0; i < items.size(); i += kBlockMax) {
      const auto first = items.begin() + static_cast<std::ptrdiff_t>(i);
      const auto last =
          items.begin() + static_cast<std::ptrdiff_t>(std::min(i + kBlockMax, items.size()));
      m_blocks.emplace_back(first, last);
    }
  }

  std::vector<Block> m_blocks;
  size_t m_size = 0;
};
