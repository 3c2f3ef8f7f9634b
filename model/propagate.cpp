#include "propagate.h"

#include <vector>

#include "network.h"

void Propagate(CNetwork& network, int32_t steps) {
  const int states = network.CountStates();
  const size_t n = network.Nodes().size();
  std::vector<double> outflow(n), inflow(n);

  double share = states > 1 ? 1.0 / states : 1.0;
  int32_t j = 0;
  for (NodeEntry& e : network.Nodes()) {
    if (e.m_node.m_kind == 1) share = 0.0;
    e.m_index = j++;
    e.m_node.m_time = 0.0;
  }
  for (NodeEntry& e : network.Nodes()) e.m_node.m_prob = e.m_node.m_kind == 1 ? 1.0 : share;

  for (int32_t step = 1; step <= steps; ++step) {
    std::fill(outflow.begin(), outflow.end(), 0.0);
    std::fill(inflow.begin(), inflow.end(), 0.0);
    for (const ArcEntry& a : network.Arcs()) {
      const double f = a.m_from->m_node.m_prob * a.m_arc.m_prob;
      outflow[a.m_from->m_index] = outflow[a.m_from->m_index] - f;
      inflow[a.m_to->m_index] = f + inflow[a.m_to->m_index];
    }
    size_t k = 0;
    for (NodeEntry& e : network.Nodes()) {
      const double d = outflow[k] + inflow[k];
      e.m_node.m_prob = e.m_node.m_prob + d;
      e.m_node.m_time = e.m_node.m_time + static_cast<double>(step) * d;
      ++k;
    }
  }
  for (NodeEntry& e : network.Nodes())
    if (e.m_node.m_time > 0.0 && e.m_node.m_prob > 0.0)
      e.m_node.m_time = e.m_node.m_time / e.m_node.m_prob;
}
