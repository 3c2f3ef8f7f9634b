#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <QByteArray>

#include "chain_formats.h"
#include "network.h"

// A network built in a few lines: nodes (kind, name, position) and arcs
// between them by node-list position.
struct NodeSpec {
  int32_t kind;
  std::string name;
  CPoint pos;
};
struct ArcSpec {
  int from, to;
  double prob;
  std::string var = {};
  int32_t color = 0;
};

inline CNetwork Build(const std::vector<NodeSpec>& nodes, const std::vector<ArcSpec>& arcs) {
  CNetwork net;
  std::vector<NodeHandle> h;
  for (const NodeSpec& n : nodes) {
    CNetNode node;
    node.m_kind = n.kind;
    node.m_name = n.name;
    node.m_pos = n.pos;
    h.push_back(net.AddNode(node));
  }
  for (const ArcSpec& a : arcs) {
    CNetArc arc;
    arc.m_prob = a.prob;
    arc.m_var = a.var;
    arc.m_color = a.color;
    net.AddArc(arc, h[static_cast<size_t>(a.from)], h[static_cast<size_t>(a.to)]);
  }
  return net;
}

// The bytes of the one file (or of the file and its companion) an export
// makes.
inline QByteArray Exported(const ExportResult& r, int file = 0) {
  return static_cast<size_t>(file) < r.files.size() ? r.files[static_cast<size_t>(file)].bytes
                                                    : QByteArray();
}

// Bit equality, any NaN matching any NaN.
inline bool SameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}
