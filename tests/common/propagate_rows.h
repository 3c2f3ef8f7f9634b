#pragma once

#include <cstdint>
#include <vector>

#include "network.h"
#include "propagate.h"

// What a propagation of k steps leaves in the nodes at `positions`, for
// every k up to `steps`: the rows a trace must give, bit for bit.
inline std::vector<double> RowsByPropagate(const CNetwork& net, int32_t steps,
                                           const std::vector<int32_t>& positions) {
  std::vector<double> rows;
  for (int32_t k = 0; k <= steps; ++k) {
    CNetwork copy(net);
    Propagate(copy, k);
    std::vector<double> prob;
    for (const NodeEntry& e : copy.Nodes()) prob.push_back(e.m_node.m_prob);
    for (const int32_t p : positions) rows.push_back(prob[static_cast<size_t>(p)]);
  }
  return rows;
}
