#include "network_builder.h"

#include <algorithm>
#include <numeric>

CNetworkBuilder::CNetworkBuilder(CNetwork& net, size_t nodes, size_t arcs) : m_net(net) {
  m_net.Clear();
  m_net.m_nodes.Reserve(nodes);
  m_net.m_arcs.Reserve(arcs);
  m_nodes.reserve(nodes);
  m_arcs.reserve(arcs);
}

void CNetworkBuilder::ReserveArcs(size_t arcs) {
  if (!m_arcs.empty()) return;
  m_net.m_arcs.Reserve(arcs);
  m_arcs.reserve(arcs);
}

CNetworkBuilder::~CNetworkBuilder() {
  if (!m_finished) m_net.Clear();
}

void CNetworkBuilder::AddNode(const CNetNode& node) {
  NodeEntry& e = m_net.m_nodes.Append();
  e.m_node = node;
  e.m_seq = m_net.m_nextNodeSeq++;
  m_nodes.push_back(&e);
}

void CNetworkBuilder::AddArc(const CNetArc& arc, uint32_t from, uint32_t to) {
  ArcEntry& a = m_net.m_arcs.Append();
  a.m_arc = arc;
  a.m_seq = m_net.m_nextArcSeq++;
  a.m_from = NodeHandle(m_nodes[from]);
  a.m_to = NodeHandle(m_nodes[to]);
  // The nodes were appended to a cleared list in order, so a node's slot is
  // its position: no visit to two scattered node entries per arc.
  a.m_fromSlot = from;
  a.m_toSlot = to;
  m_arcs.push_back(&a);
}

namespace {

// Each node's items sorted by the node at the other end; equal keys keep
// their arc order, so that of two arcs between the same nodes the first
// comes first.
void SortSlices(IndexItem* items, const std::vector<uint32_t>& start) {
  const auto byKey = [](const IndexItem& a, const IndexItem& b) { return a.first < b.first; };
  for (size_t i = 0; i + 1 < start.size(); ++i) {
    IndexItem* first = items + start[i];
    IndexItem* last = items + start[i + 1];
    if (!std::is_sorted(first, last, byKey)) std::stable_sort(first, last, byKey);
  }
}

}  // namespace

void CNetworkBuilder::Finish() {
  const size_t n = m_nodes.size();
  // The nodes were appended to an empty list in order: a node's slot is its
  // position, and an arc's ends are found without visiting the nodes.
  const auto from = [this](size_t i) { return m_arcs[i]->m_fromSlot; };
  const auto to = [this](size_t i) { return m_arcs[i]->m_toSlot; };
  // Arcs between the same two nodes, found as equal neighbours in the sorted
  // incoming slices; the later ones go before anything is indexed.
  std::vector<uint32_t> inStart(n + 1, 0);
  for (size_t i = 0; i < m_arcs.size(); ++i) ++inStart[to(i) + 1];
  std::partial_sum(inStart.begin(), inStart.end(), inStart.begin());
  for (int pass = 0; pass < 2; ++pass) {
    const size_t m = m_arcs.size();
    LargeArray<IndexItem> ins(m, false, true);
    std::vector<uint32_t> next(inStart.begin(), inStart.end() - 1);
    for (size_t i = 0; i < m; ++i) ins[next[to(i)]++] = {m_arcs[i]->m_from, ArcHandle(m_arcs[i])};
    SortSlices(ins.get(), inStart);
    std::vector<ArcEntry*> dropped;
    for (size_t t = 0; t < n; ++t)
      for (uint32_t k = inStart[t] + 1; k < inStart[t + 1]; ++k)
        if (ins[k].first == ins[k - 1].first) dropped.push_back(ins[k].second.get());
    if (dropped.empty()) {
      // Outgoing slices the same way; then each node borrows its two slices.
      std::vector<uint32_t> outStart(n + 1, 0);
      for (size_t i = 0; i < m; ++i) ++outStart[from(i) + 1];
      std::partial_sum(outStart.begin(), outStart.end(), outStart.begin());
      m_net.m_sharedItems.reserve(2);
      IndexItem* in = m_net.m_sharedItems.emplace_back(std::move(ins)).get();
      IndexItem* out = m_net.m_sharedItems.emplace_back(m, false, true).get();
      std::vector<uint32_t> outNext(outStart.begin(), outStart.end() - 1);
      for (size_t i = 0; i < m; ++i)
        out[outNext[from(i)]++] = {m_arcs[i]->m_to, ArcHandle(m_arcs[i])};
      SortSlices(out, outStart);
      for (size_t i = 0; i < n; ++i) {
        m_nodes[i]->m_in.Borrow(in + inStart[i], inStart[i + 1] - inStart[i]);
        m_nodes[i]->m_out.Borrow(out + outStart[i], outStart[i + 1] - outStart[i]);
      }
      break;
    }
    // Rare: drop the repeats and lay the slices out again.
    std::sort(dropped.begin(), dropped.end());
    size_t kept = 0;
    for (size_t i = 0; i < m; ++i) {
      if (std::binary_search(dropped.begin(), dropped.end(), m_arcs[i])) {
        m_net.m_arcs.Erase(*m_arcs[i]);
        continue;
      }
      m_arcs[kept++] = m_arcs[i];
    }
    m_arcs.resize(kept);
    std::fill(inStart.begin(), inStart.end(), 0);
    for (size_t i = 0; i < m_arcs.size(); ++i) ++inStart[to(i) + 1];
    std::partial_sum(inStart.begin(), inStart.end(), inStart.begin());
  }
  // Whatever followed the network before must start again.
  m_net.NewIdentity();
  m_finished = true;
}
