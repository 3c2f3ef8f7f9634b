#include "propagate_trace.h"

#include <algorithm>

#include "network.h"

namespace {

// The network as flat arrays: each arc's ends as node positions and its
// probability, in arc-list order, which is the order the sums must keep.
struct FlatChain {
  std::vector<int32_t> kind;
  std::vector<uint32_t> from, to;
  std::vector<double> weight;
};

FlatChain Flatten(const CNetwork& network) {
  FlatChain c;
  const CNetwork::NodeList& nodes = network.Nodes();
  std::vector<uint32_t> positionOfSlot(nodes.SlotLimit());
  c.kind.reserve(nodes.size());
  for (const NodeEntry& e : nodes) {
    positionOfSlot[e.Slot()] = static_cast<uint32_t>(c.kind.size());
    c.kind.push_back(e.m_node.m_kind);
  }
  const size_t m = network.Arcs().size();
  c.from.reserve(m);
  c.to.reserve(m);
  c.weight.reserve(m);
  for (const ArcEntry& a : network.Arcs()) {
    c.from.push_back(positionOfSlot[a.m_fromSlot]);
    c.to.push_back(positionOfSlot[a.m_toSlot]);
    c.weight.push_back(a.m_arc.m_prob);
  }
  return c;
}

}  // namespace

void PropagateTrace(const CNetwork& network, int32_t steps, std::span<const int32_t> nodes,
                    const std::function<bool(int32_t, std::span<const double>)>& row) {
  const FlatChain c = Flatten(network);
  const size_t n = c.kind.size();

  // The starting distribution, as Propagate sets it.
  int states = 0;
  bool anyInitial = false;
  for (const int32_t kind : c.kind) {
    if (kind < 2) ++states;
    if (kind == 1) anyInitial = true;
  }
  const double share = anyInitial ? 0.0 : states > 1 ? 1.0 / states : 1.0;
  std::vector<double> prob(n);
  for (size_t j = 0; j < n; ++j) prob[j] = c.kind[j] == 1 ? 1.0 : share;

  std::vector<double> values(nodes.size());
  const auto emit = [&](int32_t step) {
    for (size_t i = 0; i < nodes.size(); ++i) values[i] = prob[static_cast<size_t>(nodes[i])];
    return row(step, values);
  };
  if (!emit(0)) return;

  std::vector<double> outflow(n), inflow(n);
  const size_t m = c.weight.size();
  for (int32_t step = 1; step <= steps; ++step) {
    std::fill(outflow.begin(), outflow.end(), 0.0);
    std::fill(inflow.begin(), inflow.end(), 0.0);
    // Every node's outflow and inflow summed in arc-list order, from the
    // probabilities of the previous step: the same operations in the same
    // order as Propagate, hence the same bits.
    for (size_t a = 0; a < m; ++a) {
      const double f = prob[c.from[a]] * c.weight[a];
      outflow[c.from[a]] = outflow[c.from[a]] - f;
      inflow[c.to[a]] = f + inflow[c.to[a]];
    }
    for (size_t j = 0; j < n; ++j) {
      const double d = outflow[j] + inflow[j];
      prob[j] = prob[j] + d;
    }
    if (!emit(step)) return;
  }
}

std::vector<double> PropagateTrace(const CNetwork& network, int32_t steps,
                                   std::span<const int32_t> nodes) {
  std::vector<double> all;
  all.reserve((static_cast<size_t>(std::max(steps, 0)) + 1) * nodes.size());
  PropagateTrace(network, steps, nodes, [&all](int32_t, std::span<const double> values) {
    all.insert(all.end(), values.begin(), values.end());
    return true;
  });
  return all;
}
