#pragma once

#include <string>
#include <vector>

#include "network.h"

// Networks for the analysis tests, built through the model as the editor
// builds them.
class NetBuilder {
 public:
  int Node(int kind = NODE_STATE, const std::string& name = "") {
    CNetNode n;
    n.m_kind = kind;
    n.m_name = name;
    m_nodes.push_back(m_net.AddNode(n));
    return static_cast<int>(m_nodes.size()) - 1;
  }
  void States(int count, int kind = NODE_STATE) {
    for (int i = 0; i < count; ++i) Node(kind);
  }
  void Arc(int from, int to, double p) {
    CNetArc a;
    a.m_prob = p;
    m_net.AddArc(a, m_nodes[static_cast<size_t>(from)], m_nodes[static_cast<size_t>(to)]);
  }
  CNetwork& Net() { return m_net; }
  NodeHandle Handle(int i) const { return m_nodes[static_cast<size_t>(i)]; }

 private:
  CNetwork m_net;
  std::vector<NodeHandle> m_nodes;
};
