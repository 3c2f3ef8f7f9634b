#include "network.h"

#include <vector>

CRect CNetNode::GetBounds() const {
  const CPoint p = m_pos;
  if (m_kind == NODE_COMMENT) return {p.x, p.y, p.x + 8 * Cp932Length(m_name) + 4, p.y + 18};
  return {p.x - 10, p.y - 10, p.x + 10, p.y + 10};
}

CNetwork::CNetwork(const CNetwork& src) {
  // Numbering the source is the one change a copy makes to it.
  const_cast<CNetwork&>(src).NumberNodes();
  std::vector<NodeHandle> table;
  table.reserve(src.m_nodes.size());
  for (const NodeEntry& e : src.m_nodes) table.push_back(AddNode(e.m_node));
  for (const ArcEntry& a : src.m_arcs)
    AddArc(a.m_arc, table[a.m_from->m_index], table[a.m_to->m_index]);
}

CNetwork& CNetwork::operator=(const CNetwork& src) {
  if (this != &src) {
    CNetwork copy(src);
    *this = std::move(copy);
  }
  return *this;
}

NodeHandle CNetwork::AddNode(const CNetNode& node) {
  NodeEntry& e = m_nodes.emplace_back();
  e.m_node = node;
  e.m_self = std::prev(m_nodes.end());
  return NodeHandle(&e);
}

std::pair<ArcHandle, bool> CNetwork::AddArc(const CNetArc& arc, NodeHandle from, NodeHandle to) {
  if (to->m_in.contains(from)) return {ArcHandle(), false};
  ArcEntry& a = m_arcs.emplace_back();
  a.m_arc = arc;
  a.m_from = from;
  a.m_to = to;
  a.m_self = std::prev(m_arcs.end());
  const ArcHandle h(&a);
  to->m_in.emplace(from, h);
  from->m_out.emplace(to, h);
  return {h, true};
}

ArcHandle CNetwork::FindArc(NodeHandle from, NodeHandle to) const {
  const auto it = to->m_in.find(from);
  return it == to->m_in.end() ? ArcHandle() : it->second;
}

void CNetwork::RemoveArc(ArcHandle arc) {
  arc->m_from->m_out.erase(arc->m_to);
  arc->m_to->m_in.erase(arc->m_from);
  m_arcs.erase(arc->m_self);
}

void CNetwork::RemoveNode(NodeHandle node) {
  while (!node->m_in.empty()) RemoveArc(node->m_in.begin()->second);
  while (!node->m_out.empty()) RemoveArc(node->m_out.begin()->second);
  m_nodes.erase(node->m_self);
}

void CNetwork::Clear() {
  m_arcs.clear();
  m_nodes.clear();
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
