#include "network.h"

#include <algorithm>
#include <vector>

#include "flow_tables.h"

CRect CNetNode::GetBounds() const {
  const int64_t x = m_pos.x;
  const int64_t y = m_pos.y;
  if (m_kind == NODE_COMMENT)
    return {m_pos.x, m_pos.y, WrapToInt32(x + 8 * int64_t{Cp932Length(m_name)} + 4),
            WrapToInt32(y + 18)};
  return {WrapToInt32(x - 10), WrapToInt32(y - 10), WrapToInt32(x + 10), WrapToInt32(y + 10)};
}

namespace {

// Nodes copied into one block lie in address order already, so most slices
// are sorted as they were filled.
void SortByKey(IndexItem* first, IndexItem* last) {
  const auto byKey = [](const IndexItem& a, const IndexItem& b) { return a.first < b.first; };
  if (!std::is_sorted(first, last, byKey)) std::sort(first, last, byKey);
}

}  // namespace

// The copy appends nodes and arcs as AddNode and AddArc would, but builds the
// arc indexes in bulk: the source has no duplicate arcs, so each index is
// just its items sorted once, instead of one insert per arc.
CNetwork::CNetwork(const CNetwork& src) {
  // Numbering the source is the one change a copy makes to it.
  const_cast<CNetwork&>(src).NumberNodes();
  const size_t n = src.m_nodes.size();
  m_nodes.Reserve(n);
  m_arcs.Reserve(src.m_arcs.size());

  // Positions are looked up by slot in small arrays, not by visiting the
  // source's node entries again.
  std::vector<uint32_t> indexOfSlot(src.m_nodes.SlotLimit());
  std::vector<NodeEntry*> copies;
  std::vector<uint32_t> slots;
  copies.reserve(n);
  slots.reserve(n);
  for (const NodeEntry& e : src.m_nodes) {
    NodeEntry& copy = m_nodes.Append();
    copy.m_node = e.m_node;
    indexOfSlot[e.Slot()] = static_cast<uint32_t>(copies.size());
    copies.push_back(&copy);
    slots.push_back(copy.Slot());
  }

  // Count each node's arcs, give each node its slice of two shared arrays,
  // and fill the slices in arc order.
  std::vector<uint32_t> inStart(n + 1), outStart(n + 1);
  for (const ArcEntry& a : src.m_arcs) {
    ++outStart[indexOfSlot[a.m_fromSlot] + 1];
    ++inStart[indexOfSlot[a.m_toSlot] + 1];
  }
  for (size_t i = 0; i < n; ++i) {
    outStart[i + 1] += outStart[i];
    inStart[i + 1] += inStart[i];
  }
  const size_t m = src.m_arcs.size();
  m_sharedItems.reserve(2);
  IndexItem* ins = m_sharedItems.emplace_back(m).get();
  IndexItem* outs = m_sharedItems.emplace_back(m).get();
  std::vector<uint32_t> inNext(inStart.begin(), inStart.end() - 1);
  std::vector<uint32_t> outNext(outStart.begin(), outStart.end() - 1);
  for (const ArcEntry& a : src.m_arcs) {
    const uint32_t from = indexOfSlot[a.m_fromSlot];
    const uint32_t to = indexOfSlot[a.m_toSlot];
    ArcEntry& copy = m_arcs.Append();
    copy.m_arc = a.m_arc;
    copy.m_from = NodeHandle(copies[from]);
    copy.m_to = NodeHandle(copies[to]);
    copy.m_fromSlot = slots[from];
    copy.m_toSlot = slots[to];
    ins[inNext[to]++] = {copy.m_from, ArcHandle(&copy)};
    outs[outNext[from]++] = {copy.m_to, ArcHandle(&copy)};
  }
  for (size_t i = 0; i < n; ++i) {
    SortByKey(ins + inStart[i], ins + inStart[i + 1]);
    SortByKey(outs + outStart[i], outs + outStart[i + 1]);
    copies[i]->m_in.Borrow(ins + inStart[i], inStart[i + 1] - inStart[i]);
    copies[i]->m_out.Borrow(outs + outStart[i], outStart[i + 1] - outStart[i]);
  }
}

CNetwork::CNetwork() = default;
CNetwork::CNetwork(CNetwork&&) noexcept = default;
CNetwork& CNetwork::operator=(CNetwork&&) noexcept = default;
CNetwork::~CNetwork() = default;

void CNetwork::DropFlowTables() {
  m_flow.reset();
}

CNetwork& CNetwork::operator=(const CNetwork& src) {
  if (this != &src) {
    CNetwork copy(src);
    *this = std::move(copy);
  }
  return *this;
}

NodeHandle CNetwork::AddNode(const CNetNode& node) {
  DropFlowTables();
  NodeEntry& e = m_nodes.Append();
  e.m_node = node;
  return NodeHandle(&e);
}

std::pair<ArcHandle, bool> CNetwork::AddArc(const CNetArc& arc, NodeHandle from, NodeHandle to) {
  if (to->m_in.contains(from)) return {ArcHandle(), false};
  DropFlowTables();
  ArcEntry& a = m_arcs.Append();
  const ArcHandle h(&a);
  try {
    a.m_arc = arc;
    a.m_from = from;
    a.m_to = to;
    a.m_fromSlot = from->Slot();
    a.m_toSlot = to->Slot();
    to->m_in.Insert(from, h);
    try {
      from->m_out.Insert(to, h);
    } catch (...) {
      to->m_in.Erase(from);
      throw;
    }
  } catch (...) {
    m_arcs.Erase(a);
    throw;
  }
  return {h, true};
}

ArcHandle CNetwork::FindArc(NodeHandle from, NodeHandle to) const {
  const auto it = to->m_in.find(from);
  return it == to->m_in.end() ? ArcHandle() : it->second;
}

void CNetwork::RemoveArc(ArcHandle arc) {
  DropFlowTables();
  arc->m_from->m_out.Erase(arc->m_to);
  arc->m_to->m_in.Erase(arc->m_from);
  m_arcs.Erase(*arc);
}

// Removing the arcs one by one through RemoveArc would erase each from the
// front of this node's own indexes; they go with the node, so only the other
// ends are updated. A loop arc sits in both indexes and goes with the first.
void CNetwork::RemoveNode(NodeHandle node) {
  DropFlowTables();
  for (const IndexItem& item : node->m_in) {
    if (item.first != node) item.first->m_out.Erase(node);
    m_arcs.Erase(*item.second);
  }
  for (const IndexItem& item : node->m_out) {
    if (item.first == node) continue;
    item.first->m_in.Erase(node);
    m_arcs.Erase(*item.second);
  }
  m_nodes.Erase(*node);
}

void CNetwork::Clear() {
  DropFlowTables();
  m_arcs.clear();
  m_nodes.clear();
  m_sharedItems.clear();
}

int CNetwork::CountStates() const {
  int n = 0;
  for (const NodeEntry& e : m_nodes)
    if (e.m_node.m_kind < 2) ++n;
  return n;
}

void CNetwork::NumberNodes() {
  int32_t i = 0;
  for (NodeEntry& e : m_nodes) e.m_index = i++;
}
