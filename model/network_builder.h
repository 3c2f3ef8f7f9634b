#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network.h"

// Fills a network in one go, as a file reader does: nodes, then arcs, each
// in list order, with the arc indexes built in bulk at the end instead of one
// insert per arc. A second arc between the same two nodes is dropped, as
// AddArc would refuse it. The network is cleared first; should the builder go
// before Finish (a reader that failed half way), it is cleared again.
class CNetworkBuilder {
 public:
  CNetworkBuilder(CNetwork& net, size_t nodes, size_t arcs);
  ~CNetworkBuilder();
  CNetworkBuilder(const CNetworkBuilder&) = delete;
  CNetworkBuilder& operator=(const CNetworkBuilder&) = delete;

  void AddNode(const CNetNode& node);
  size_t NodeCount() const { return m_nodes.size(); }
  // Room for `arcs` arcs, once their number is known (before the first).
  void ReserveArcs(size_t arcs);
  // `from` and `to` are positions of nodes added before.
  void AddArc(const CNetArc& arc, uint32_t from, uint32_t to);
  void Finish();

 private:
  CNetwork& m_net;
  std::vector<NodeEntry*> m_nodes;
  std::vector<ArcEntry*> m_arcs;
  bool m_finished = false;
};
