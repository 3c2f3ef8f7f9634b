#include "propagate_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "network.h"
#include "propagate.h"

namespace {

// Bit equality; any NaN matches any NaN (which operand's payload a sum of two
// NaNs carries is the compiler's choice).
bool SameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A random network: states, initial states (or none) and comments, arcs in
// random order between any two nodes, loops included, with probabilities
// that leave some rows over 1 and some entries negative; then some nodes
// removed, so that slots and list order part.
CNetwork RandomNetwork(unsigned seed, int nodes, int arcs, bool initial) {
  std::mt19937 rng(seed);
  CNetwork net;
  std::vector<NodeHandle> h;
  for (int i = 0; i < nodes; ++i) {
    CNetNode n;
    const unsigned r = rng() % 10;
    n.m_kind = r < 1 ? NODE_COMMENT : (initial && r < 3) ? NODE_INITIAL : NODE_STATE;
    h.push_back(net.AddNode(n));
  }
  std::uniform_real_distribution<double> p(-0.05, 0.45);
  for (int i = 0; i < arcs; ++i) {
    CNetArc a;
    a.m_prob = p(rng);
    net.AddArc(a, h[rng() % h.size()], h[rng() % h.size()]);
  }
  for (int i = 0; i < nodes / 10; ++i) {
    const size_t k = rng() % h.size();
    net.RemoveNode(h[k]);
    h.erase(h.begin() + static_cast<long>(k));
  }
  CNetNode late;  // takes a freed slot, last in the list
  h.push_back(net.AddNode(late));
  CNetArc a;
  a.m_prob = 0.3;
  net.AddArc(a, h.front(), h.back());
  return net;
}

// Every row k of the trace against Propagate with k steps, node by node.
void ExpectRowsArePropagate(const CNetwork& source, int32_t steps) {
  const int n = source.NodeCount();
  std::vector<int32_t> all(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
  const std::vector<double> trace = PropagateTrace(source, steps, all);
  ASSERT_EQ(trace.size(), static_cast<size_t>(steps + 1) * all.size());
  for (int32_t k = 0; k <= steps; ++k) {
    CNetwork net(source);
    Propagate(net, k);
    int i = 0;
    for (const NodeEntry& e : net.Nodes()) {
      const double got = trace[static_cast<size_t>(k) * all.size() + static_cast<size_t>(i)];
      ASSERT_TRUE(SameBits(got, e.m_node.m_prob))
          << "step " << k << ", node " << i << ": " << got << " vs " << e.m_node.m_prob;
      ++i;
    }
  }
}

TEST(PropagateTrace, EveryRowIsPropagateWithThatManySteps) {
  const struct {
    unsigned seed;
    int nodes, arcs;
    bool initial;
  } cases[] = {
      {1, 12, 40, true}, {2, 12, 40, false}, {3, 60, 400, true}, {4, 1, 1, false}, {5, 3, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    ExpectRowsArePropagate(RandomNetwork(c.seed, c.nodes, c.arcs, c.initial), 40);
  }
}

TEST(PropagateTrace, SameBitsAsPropagateOnALargeNetwork) {
  // Past the size where the propagation lays its tables out in buckets.
  ExpectRowsArePropagate(RandomNetwork(7, 60000, 300000, true), 2);
}

TEST(PropagateTrace, NonFiniteProbabilitiesFollowTheSameSums) {
  CNetwork net;
  CNetNode n;
  n.m_kind = NODE_INITIAL;
  const NodeHandle a = net.AddNode(n);
  n.m_kind = NODE_STATE;
  const NodeHandle b = net.AddNode(n);
  const NodeHandle c = net.AddNode(n);
  CNetArc arc;
  arc.m_prob = INFINITY;
  net.AddArc(arc, a, b);
  arc.m_prob = NAN;
  net.AddArc(arc, b, c);
  ExpectRowsArePropagate(net, 3);
}

TEST(PropagateTrace, ChosenNodesInTheirOrderAndAnEarlyStop) {
  CNetwork net;
  CNetNode n;
  n.m_kind = NODE_INITIAL;
  const NodeHandle a = net.AddNode(n);
  n.m_kind = NODE_COMMENT;
  net.AddNode(n);
  n.m_kind = NODE_STATE;
  const NodeHandle b = net.AddNode(n);
  CNetArc arc;
  arc.m_prob = 0.5;
  net.AddArc(arc, a, b);
  const int32_t chosen[] = {2, 0, 2};
  EXPECT_EQ(PropagateTrace(net, 2, chosen),
            (std::vector<double>{0, 1, 0, 0.5, 0.5, 0.5, 0.75, 0.25, 0.75}));

  std::vector<int32_t> seen;
  PropagateTrace(net, 1000, chosen, [&seen](int32_t step, std::span<const double>) {
    seen.push_back(step);
    return step < 3;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(PropagateTrace(net, -5, chosen).size(), 3u);  // the start only
}

}  // namespace
