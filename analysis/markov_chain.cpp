#include "markov_chain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "network.h"
#include "node_kind.h"

namespace {

// A sum of probabilities may miss 1 by rounding, above or below; beyond this
// above it is an error, and below it a chance of staying.
constexpr double kRoundingTolerance = 1e-9;

}  // namespace

int32_t MarkovChain::StateOfNode(int32_t nodeIndex) const {
  const auto it = std::lower_bound(m_nodeIndex.begin(), m_nodeIndex.end(), nodeIndex);
  if (it == m_nodeIndex.end() || *it != nodeIndex) return -1;
  return static_cast<int32_t>(it - m_nodeIndex.begin());
}

std::vector<double> MarkovChain::StartingVector() const {
  const size_t count = m_nodeIndex.size();
  // The propagation's own rule, fed the states' kinds.
  const auto kind = [this](size_t i) { return m_initial[i] ? NODE_INITIAL : NODE_STATE; };
  StartingDistribution start;
  for (size_t i = 0; i < count; ++i) start.Count(kind(i));
  std::vector<double> x(count);
  for (size_t i = 0; i < count; ++i) x[i] = start.At(kind(i));
  return x;
}

// The checks, sums and compressed rows from the arcs, which `forEachArc`
// hands to its argument as (from, to, probability) in arc-list order, with
// -1 for an end that is not a state; the states are known already.
template <typename ForEachArc>
void MarkovChain::TakeArcs(ForEachArc forEachArc) {
  const size_t states = m_nodeIndex.size();

  // First pass: the checks, the sums and the number of successors per state.
  std::vector<uint8_t> notFinite(states, 0), negative(states, 0);
  m_leave.assign(states, 0.0);
  std::vector<int64_t> degree(states + 1, 0);
  forEachArc([&](int32_t from, int32_t to, double p) {
    if (from < 0 || to < 0 || from == to) {
      ++m_ignoredArcs;
      return;
    }
    const size_t i = static_cast<size_t>(from);
    if (!std::isfinite(p)) {
      notFinite[i] = 1;
    } else if (p < 0.0) {
      negative[i] = 1;
    } else {
      m_leave[i] += p;
      if (p > 0.0) ++degree[i + 1];
    }
  });
  for (size_t i = 0; i < states; ++i) {
    const int32_t state = static_cast<int32_t>(i);
    if (notFinite[i])
      m_invalid.push_back({state, InvalidReason::NotFinite});
    else if (negative[i])
      m_invalid.push_back({state, InvalidReason::Negative});
    else if (m_leave[i] > 1.0 + kRoundingTolerance)
      m_invalid.push_back({state, InvalidReason::OverOne});
    else if (m_leave[i] != 1.0 && std::abs(m_leave[i] - 1.0) <= kRoundingTolerance)
      m_normalized.push_back({state, m_leave[i]});
  }

  // Second pass: the successors in compressed rows, in arc-list order.
  for (size_t i = 0; i < states; ++i) degree[i + 1] += degree[i];
  m_rowStart = degree;
  m_target.resize(static_cast<size_t>(degree[states]));
  m_weight.resize(static_cast<size_t>(degree[states]));
  forEachArc([&](int32_t from, int32_t to, double p) {
    if (from < 0 || to < 0 || from == to || !(p > 0.0) || !std::isfinite(p)) return;
    const size_t at = static_cast<size_t>(degree[static_cast<size_t>(from)]++);
    m_target[at] = to;
    m_weight[at] = p;
  });
  // A sum of 0.1 + 0.2 + 0.7 that misses 1 by rounding leaves no self-loop
  // behind: it would make a bipartite chain aperiodic, and a sum above 1
  // a negative chance of staying.
  for (const NormalizedState& n : m_normalized) {
    const size_t i = static_cast<size_t>(n.state);
    for (int64_t a = m_rowStart[i]; a < m_rowStart[i + 1]; ++a)
      m_weight[static_cast<size_t>(a)] /= n.sum;
    m_leave[i] = 1.0;
  }
}

namespace {

// The states of `network` in list order, into the three members given, and
// a table from slot to state (-1 for a node that is not a state).
std::vector<int32_t> TakeStates(const CNetwork& network, std::vector<int32_t>& nodeIndex,
                                std::vector<uint8_t>& initialFlags, int32_t& initialCount) {
  // Arcs know their ends by slot; a table from slot to state spares a visit
  // to the node entries for every arc.
  std::vector<int32_t> stateOfSlot(network.Nodes().SlotLimit(), -1);
  int32_t position = 0;
  for (const NodeEntry& e : network.Nodes()) {
    if (IsStateKind(e.m_node.m_kind)) {
      stateOfSlot[e.Slot()] = static_cast<int32_t>(nodeIndex.size());
      nodeIndex.push_back(position);
      const bool initial = IsInitialKind(e.m_node.m_kind);
      initialFlags.push_back(initial ? 1 : 0);
      initialCount += initial ? 1 : 0;
    }
    ++position;
  }
  return stateOfSlot;
}

}  // namespace

MarkovChain ExtractChain(const CNetwork& network) {
  MarkovChain chain;
  const std::vector<int32_t> stateOfSlot =
      TakeStates(network, chain.m_nodeIndex, chain.m_initial, chain.m_initialCount);
  chain.TakeArcs([&](auto visit) {
    for (const ArcEntry& a : network.Arcs())
      visit(stateOfSlot[a.m_fromSlot], stateOfSlot[a.m_toSlot], a.m_arc.m_prob);
  });
  return chain;
}

ChainShape::ChainShape(const CNetwork& network) {
  const std::vector<int32_t> stateOfSlot =
      TakeStates(network, m_nodeIndex, m_initial, m_initialCount);
  m_from.reserve(network.Arcs().size());
  m_to.reserve(network.Arcs().size());
  for (const ArcEntry& a : network.Arcs()) {
    m_from.push_back(stateOfSlot[a.m_fromSlot]);
    m_to.push_back(stateOfSlot[a.m_toSlot]);
  }
}

MarkovChain ChainShape::With(std::span<const double> prob) const {
  MarkovChain chain;
  chain.m_nodeIndex = m_nodeIndex;
  chain.m_initial = m_initial;
  chain.m_initialCount = m_initialCount;
  if (prob.size() != m_from.size())
    throw std::invalid_argument("ChainShape::With: one probability per arc");
  chain.TakeArcs([&](auto visit) {
    for (size_t a = 0; a < prob.size(); ++a) visit(m_from[a], m_to[a], prob[a]);
  });
  return chain;
}
