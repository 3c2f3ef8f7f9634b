#include "propagate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "network.h"

namespace {

std::string G(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

NodeHandle Add(CNetwork& net, int kind, const char* name = "") {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  return net.AddNode(n);
}

void Link(CNetwork& net, NodeHandle a, NodeHandle b, double p) {
  CNetArc arc;
  arc.m_prob = p;
  ASSERT_TRUE(net.AddArc(arc, a, b).second);
}

// The calculation written out plainly over the lists, as the reference the
// fast one must match bit for bit.
struct Result {
  std::vector<double> prob, time;
};

Result PlainPropagate(const CNetwork& net, int32_t steps) {
  std::map<const NodeEntry*, size_t> index;
  int states = 0;
  for (const NodeEntry& e : net.Nodes()) {
    index[&e] = index.size();
    if (e.m_node.m_kind < 2) ++states;
  }
  const size_t n = index.size();
  double share = states > 1 ? 1.0 / states : 1.0;
  for (const NodeEntry& e : net.Nodes())
    if (e.m_node.m_kind == 1) share = 0.0;
  Result r{std::vector<double>(n), std::vector<double>(n, 0.0)};
  size_t j = 0;
  for (const NodeEntry& e : net.Nodes()) r.prob[j++] = e.m_node.m_kind == 1 ? 1.0 : share;
  std::vector<std::pair<size_t, size_t>> ends;
  for (const ArcEntry& a : net.Arcs())
    ends.emplace_back(index[a.m_from.get()], index[a.m_to.get()]);
  std::vector<double> outflow(n), inflow(n);
  for (int32_t step = 1; step <= steps; ++step) {
    std::fill(outflow.begin(), outflow.end(), 0.0);
    std::fill(inflow.begin(), inflow.end(), 0.0);
    size_t i = 0;
    for (const ArcEntry& a : net.Arcs()) {
      const auto [s, t] = ends[i++];
      const double f = r.prob[s] * a.m_arc.m_prob;
      outflow[s] = outflow[s] - f;
      inflow[t] = f + inflow[t];
    }
    for (size_t k = 0; k < n; ++k) {
      const double d = outflow[k] + inflow[k];
      r.prob[k] = r.prob[k] + d;
      r.time[k] = r.time[k] + static_cast<double>(step) * d;
    }
  }
  for (size_t k = 0; k < n; ++k)
    if (r.time[k] > 0.0 && r.prob[k] > 0.0) r.time[k] = r.time[k] / r.prob[k];
  return r;
}

// Bit equality, except that any NaN matches any NaN: which operand's payload
// a sum of two NaNs carries is the compiler's choice (it may swap the
// operands of an addition), in the plain loop as much as anywhere.
bool SameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Expect {
  const char* node;
  const char* prob;
  const char* time;
};

struct Example {
  const char* what;
  std::vector<std::pair<const char*, int>> nodes;  // name, kind
  std::vector<std::tuple<int, int, double>> arcs;  // from, to, probability
  int32_t steps;
  std::vector<Expect> expect;
};

TEST(Propagate, WorkedExamples) {
  const std::vector<Example> examples = {
      {"leak, 1 step",
       {{"A", 1}, {"B", 0}},
       {{0, 1, 0.5}},
       1,
       {{"A", "0.5", "-0.5"}, {"B", "0.5", "1"}}},
      {"leak, 2 steps",
       {{"A", 1}, {"B", 0}},
       {{0, 1, 0.5}},
       2,
       {{"A", "0.25", "-1"}, {"B", "0.75", "1.33333"}}},
      {"leak, 1000 steps",
       {{"A", 1}, {"B", 0}},
       {{0, 1, 0.5}},
       1000,
       {{"A", "9.33264e-302", nullptr}, {"B", "1", "2"}}},
      {"chain",
       {{"A", 1}, {"B", 0}, {"Z", 0}},
       {{0, 1, 1.0}, {1, 2, 1.0}},
       1000,
       {{"A", "0", nullptr}, {"B", "0", "-1"}, {"Z", "1", "2"}}},
      {"four states, no arcs",
       {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}},
       {},
       1000,
       {{"A", "0.25", "0"}, {"B", "0.25", "0"}, {"C", "0.25", "0"}, {"D", "0.25", "0"}}},
      {"no initial state", {{"A", 0}, {"B", 0}}, {{0, 1, 0.5}}, 1000, {{"B", "1", "1"}}},
      {"one state", {{"A", 0}}, {}, 1000, {{"A", "1", "0"}}},
      {"two initial states", {{"A", 1}, {"B", 1}}, {}, 1000, {{"A", "1", "0"}, {"B", "1", "0"}}},
      {"comment takes no share",
       {{"A", 1}, {"B", 0}, {"Z", 2}},
       {{0, 1, 0.5}},
       3,
       {{"A", "0.125", nullptr}, {"B", "0.875", "1.57143"}, {"Z", "0", "0"}}},
      {"comment shares without initial state",
       {{"A", 0}, {"B", 0}, {"Z", 2}},
       {},
       5,
       {{"A", "0.5", "0"}, {"B", "0.5", "0"}, {"Z", "0.5", "0"}}},
      {"no steps", {{"A", 1}, {"B", 0}}, {{0, 1, 0.5}}, 0, {{"A", "1", "0"}, {"B", "0", "0"}}},
      {"negative steps",
       {{"A", 1}, {"B", 0}},
       {{0, 1, 0.5}},
       -3,
       {{"A", "1", "0"}, {"B", "0", "0"}}},
      {"nothing clamped",
       {{"A", 1}, {"B", 0}},
       {{0, 1, 1.5}},
       1,
       {{"A", "-0.5", nullptr}, {"B", "1.5", "1"}}},
  };
  for (const Example& ex : examples) {
    CNetwork net;
    std::vector<NodeHandle> nodes;
    for (auto [name, kind] : ex.nodes) nodes.push_back(Add(net, kind, name));
    for (auto [from, to, p] : ex.arcs) Link(net, nodes[from], nodes[to], p);
    Propagate(net, ex.steps);
    for (const Expect& e : ex.expect) {
      const NodeEntry* found = nullptr;
      for (const NodeEntry& n : net.Nodes())
        if (n.m_node.m_name == e.node) found = &n;
      ASSERT_NE(found, nullptr) << ex.what;
      EXPECT_EQ(G(found->m_node.m_prob), e.prob) << ex.what << " " << e.node;
      if (e.time)
        EXPECT_EQ(G(found->m_node.m_time), e.time) << ex.what << " " << e.node;
      else
        EXPECT_LT(found->m_node.m_time, 0.0) << ex.what << " " << e.node;
    }
  }
}

TEST(Propagate, ExactValuesWhereTheyAreExact) {
  CNetwork net;
  NodeHandle a = Add(net, NODE_INITIAL), b = Add(net, NODE_STATE);
  Link(net, a, b, 0.5);
  Propagate(net, 2);
  EXPECT_EQ(a->m_node.m_prob, 0.25);
  EXPECT_EQ(a->m_node.m_time, -1.0);
  EXPECT_EQ(b->m_node.m_prob, 0.75);
  EXPECT_EQ(b->m_node.m_time, 1.0 / 0.75);
  Propagate(net, 1000);
  EXPECT_EQ(b->m_node.m_prob, 1.0);
  EXPECT_EQ(a->m_node.m_prob, std::ldexp(1.0, -1000));
}

TEST(Propagate, NumbersNodesAndTouchesNothingElse) {
  CNetwork net;
  NodeHandle a = Add(net, NODE_INITIAL, "a"), z = Add(net, NODE_COMMENT, "z");
  NodeHandle b = Add(net, NODE_STATE, "b");
  CNetArc arc;
  arc.m_prob = 0.25;
  arc.m_var = "p";
  arc.m_color = 0x123456;
  net.AddArc(arc, a, b);
  Propagate(net, 4);
  EXPECT_EQ(a->m_index, 0);
  EXPECT_EQ(z->m_index, 1);
  EXPECT_EQ(b->m_index, 2);
  const ArcEntry& stored = net.Arcs().front();
  EXPECT_EQ(stored.m_arc.m_prob, 0.25);
  EXPECT_EQ(stored.m_arc.m_var, "p");
  EXPECT_EQ(stored.m_arc.m_color, 0x123456);
  EXPECT_EQ(z->m_node.m_name, "z");
}

TEST(Propagate, EmptyNetwork) {
  CNetwork net;
  Propagate(net, 1000);
  EXPECT_EQ(net.NodeCount(), 0);
}

// Random networks of every kind of node and arc the model allows, with
// removals so that the lists no longer follow their storage, checked against
// the plain loop bit for bit. Sizes cross the point where the steps are
// shared between threads.
TEST(Propagate, SameBitsAsThePlainLoop) {
  std::mt19937_64 rng(20261216);
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             1.5,
                             -0.25,
                             1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
  struct Size {
    int nodes;
    int arcs;
    std::vector<int32_t> steps;
  };
  const std::vector<Size> sizes = {{1, 1, {0, 1, 7}},          {2, 4, {-5, 0, 1, 2, 50}},
                                   {12, 40, {1, 3, 100}},      {300, 900, {1, 17, 200}},
                                   {40000, 200000, {1, 2, 5}}, {200000, 850000, {3}}};
  for (const Size& size : sizes) {
    for (int variant = size.nodes > 1000 ? 1 : 0; variant < 3; ++variant) {
      CNetwork net;
      std::vector<NodeHandle> nodes;
      std::uniform_int_distribution<int> kind(variant == 0 ? 0 : -1, 3);
      for (int i = 0; i < size.nodes; ++i) nodes.push_back(Add(net, kind(rng)));
      std::uniform_int_distribution<int> pick(0, size.nodes - 1);
      std::uniform_real_distribution<double> prob(-0.2, 1.3);
      for (int i = 0; i < size.arcs; ++i) {
        CNetArc arc;
        arc.m_prob = (rng() % 16 == 0) ? specials[rng() % std::size(specials)] : prob(rng);
        if (variant < 2 && std::isnan(arc.m_prob)) arc.m_prob = 0.5;  // NaN in one variant
        net.AddArc(arc, nodes[pick(rng)], nodes[pick(rng)]);
      }
      if (variant == 2 && size.nodes > 2) {
        // Remove some nodes and re-add others into their storage.
        for (int i = 0; i < size.nodes / 10 + 1; ++i) {
          const int k = pick(rng);
          if (!nodes[k]) continue;
          net.RemoveNode(nodes[k]);
          nodes[k] = NodeHandle();
        }
        for (NodeHandle& h : nodes)
          if (!h) h = Add(net, kind(rng));
        for (int i = 0; i < size.arcs / 10; ++i) {
          CNetArc arc;
          arc.m_prob = prob(rng);
          net.AddArc(arc, nodes[pick(rng)], nodes[pick(rng)]);
        }
      }
      for (int32_t steps : size.steps) {
        const Result want = PlainPropagate(net, steps);
        Propagate(net, steps);
        size_t k = 0;
        bool same = true;
        for (const NodeEntry& e : net.Nodes()) {
          same = same && SameBits(e.m_node.m_prob, want.prob[k]) &&
                 SameBits(e.m_node.m_time, want.time[k]);
          ++k;
        }
        EXPECT_TRUE(same) << size.nodes << " nodes, " << size.arcs << " arcs, variant " << variant
                          << ", " << steps << " steps";
      }
    }
  }
}

}  // namespace

namespace {

// Whether the last run left exactly what the plain loop gives, bit for bit.
bool MatchesPlainLoop(CNetwork& net, int32_t steps) {
  const Result want = PlainPropagate(net, steps);
  Propagate(net, steps);
  size_t k = 0;
  for (const NodeEntry& e : net.Nodes()) {
    if (!SameBits(e.m_node.m_prob, want.prob[k]) || !SameBits(e.m_node.m_time, want.time[k]) ||
        e.m_index != static_cast<int32_t>(k))
      return false;
    ++k;
  }
  return true;
}

template <class List>
auto& At(List& list, size_t k) {
  auto it = list.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(k));
  return *it;
}

void Fill(CNetwork& net, std::mt19937_64& rng, int nodes, int arcs) {
  std::uniform_int_distribution<int> kind(0, 2);
  std::vector<NodeHandle> handles;
  for (int i = 0; i < nodes; ++i) handles.push_back(Add(net, i == 0 ? NODE_INITIAL : kind(rng)));
  std::uniform_real_distribution<double> prob(0.0, 0.4);
  for (int i = 0; i < arcs; ++i) {
    CNetArc arc;
    arc.m_prob = prob(rng);
    net.AddArc(arc, handles[rng() % handles.size()], handles[rng() % handles.size()]);
  }
}

NodeHandle AnyNode(CNetwork& net, std::mt19937_64& rng) {
  return NodeHandle(&At(net.Nodes(), rng() % net.Nodes().size()));
}

ArcHandle AnyArc(CNetwork& net, std::mt19937_64& rng) {
  return ArcHandle(&At(net.Arcs(), rng() % net.Arcs().size()));
}

}  // namespace

// Runs between edits of every kind: whatever a run kept from the one before
// must not hide an edit. Several edits keep the counts of nodes and arcs, and
// a removed entry's storage is handed to the next one added.
TEST(Propagate, FollowsEditsBetweenRuns) {
  struct Edit {
    const char* what;
    std::function<void(CNetwork&, std::mt19937_64&)> apply;
  };
  const std::vector<Edit> edits = {
      {"nothing", [](CNetwork&, std::mt19937_64&) {}},
      {"probability of one arc",
       [](CNetwork& net, std::mt19937_64& rng) { AnyArc(net, rng)->m_arc.m_prob += 0.125; }},
      {"probability of every arc",
       [](CNetwork& net, std::mt19937_64&) {
         for (ArcEntry& a : net.Arcs()) a.m_arc.m_prob = a.m_arc.m_prob * 0.75;
       }},
      {"kind of one node",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetNode& node = AnyNode(net, rng)->m_node;
         node.m_kind = (node.m_kind + 1) % 3;
       }},
      {"no initial state left",
       [](CNetwork& net, std::mt19937_64&) {
         for (NodeEntry& e : net.Nodes())
           if (e.m_node.m_kind == NODE_INITIAL) e.m_node.m_kind = NODE_STATE;
       }},
      {"results overwritten",
       [](CNetwork& net, std::mt19937_64&) {
         for (NodeEntry& e : net.Nodes()) {
           e.m_index = 7;
           e.m_node.m_prob = e.m_node.m_time = 3.0;
         }
       }},
      {"node added", [](CNetwork& net, std::mt19937_64&) { Add(net, NODE_INITIAL); }},
      {"arc added",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetArc arc;
         arc.m_prob = 0.3;
         net.AddArc(arc, AnyNode(net, rng), AnyNode(net, rng));
       }},
      {"arc refused",
       [](CNetwork& net, std::mt19937_64& rng) {
         const ArcEntry& a = *AnyArc(net, rng);
         CNetArc arc;
         arc.m_prob = 0.9;
         EXPECT_FALSE(net.AddArc(arc, a.m_from, a.m_to).second);
       }},
      {"arc removed", [](CNetwork& net, std::mt19937_64& rng) { net.RemoveArc(AnyArc(net, rng)); }},
      {"node removed",
       [](CNetwork& net, std::mt19937_64& rng) { net.RemoveNode(AnyNode(net, rng)); }},
      {"arc replaced by another",
       [](CNetwork& net, std::mt19937_64& rng) {
         const ArcEntry& a = *AnyArc(net, rng);
         const NodeHandle from = a.m_from, to = a.m_to;
         const double p = a.m_arc.m_prob;
         net.RemoveArc(ArcHandle(const_cast<ArcEntry*>(&a)));
         CNetArc arc;
         arc.m_prob = p;
         net.AddArc(arc, to, from);
       }},
      {"node replaced by another with as many arcs",
       [](CNetwork& net, std::mt19937_64& rng) {
         const NodeHandle old = AnyNode(net, rng);
         const int32_t kind = old->m_node.m_kind;
         std::vector<std::tuple<NodeHandle, NodeHandle, double>> arcs;  // null: the node itself
         for (const IndexItem& item : old->m_in)
           arcs.emplace_back(item.first == old ? NodeHandle() : item.first, NodeHandle(),
                             item.second->m_arc.m_prob);
         for (const IndexItem& item : old->m_out)
           if (item.first != old)
             arcs.emplace_back(NodeHandle(), item.first, item.second->m_arc.m_prob);
         net.RemoveNode(old);
         const NodeHandle fresh = Add(net, kind);
         for (auto [from, to, p] : arcs) {
           CNetArc arc;
           arc.m_prob = p;
           net.AddArc(arc, from ? from : fresh, to ? to : fresh);
         }
       }},
      {"copy assigned",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetwork other;
         Fill(other, rng, 30, 90);
         Propagate(other, 4);
         net = other;
       }},
      {"moved in after a run",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetwork other;
         Fill(other, rng, static_cast<int>(net.Nodes().size()), net.ArcCount());
         Propagate(other, 4);
         net = std::move(other);
       }},
      {"replaced by a copy of itself, then edited",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetwork copy(net);
         Propagate(copy, 2);
         net = std::move(copy);
         AnyArc(net, rng)->m_arc.m_prob = -0.5;
       }},
      {"cleared and filled again",
       [](CNetwork& net, std::mt19937_64& rng) {
         const int nodes = static_cast<int>(net.Nodes().size()), arcs = net.ArcCount();
         net.Clear();
         Fill(net, rng, nodes, arcs);
       }},
  };
  std::mt19937_64 rng(77);
  CNetwork net;
  Fill(net, rng, 40, 150);
  ASSERT_TRUE(MatchesPlainLoop(net, 5));
  // Every edit after every other, so that each follows a run of a network
  // shaped by a different one.
  for (const Edit& first : edits) {
    for (const Edit& second : edits) {
      if (net.Nodes().size() < 10 || net.ArcCount() < 20) {
        net.Clear();
        Fill(net, rng, 40, 150);
      }
      first.apply(net, rng);
      ASSERT_TRUE(MatchesPlainLoop(net, 3)) << first.what;
      CNetwork copy(net);
      second.apply(net, rng);
      ASSERT_TRUE(MatchesPlainLoop(net, 4)) << first.what << ", then " << second.what;
      // The copy was taken before the second edit and runs on its own.
      ASSERT_TRUE(MatchesPlainLoop(copy, 2)) << first.what << ", copy before " << second.what;
    }
  }
}

// The same on a network large enough to be laid out through buckets and
// stepped on several threads.
TEST(Propagate, FollowsEditsOfALargeNetwork) {
  std::mt19937_64 rng(5);
  CNetwork net;
  Fill(net, rng, 200000, 850000);
  ASSERT_TRUE(MatchesPlainLoop(net, 2));
  for (ArcEntry& a : net.Arcs()) a.m_arc.m_prob = a.m_arc.m_prob * 0.5;
  EXPECT_TRUE(MatchesPlainLoop(net, 2)) << "every probability changed";
  size_t k = 0;
  for (ArcEntry& a : net.Arcs())
    if (k++ % 1000 == 0) a.m_arc.m_prob = 1.0 - a.m_arc.m_prob;
  EXPECT_TRUE(MatchesPlainLoop(net, 2)) << "some probabilities changed";
  NodeHandle gone = AnyNode(net, rng);
  while (gone->m_out.empty()) gone = AnyNode(net, rng);
  const NodeHandle target = gone->m_out.begin()->first;
  net.RemoveNode(gone);
  const NodeHandle fresh = Add(net, NODE_INITIAL);
  CNetArc arc;
  arc.m_prob = 0.5;
  net.AddArc(arc, fresh, target);
  EXPECT_TRUE(MatchesPlainLoop(net, 2)) << "node replaced";
}

namespace {

bool SameAsPlain(const PropagationResults& got, const Result& want) {
  if (got.prob.size() != want.prob.size()) return false;
  for (size_t k = 0; k < want.prob.size(); ++k)
    if (!SameBits(got.prob[k], want.prob[k]) || !SameBits(got.time[k], want.time[k]))
      return false;
  return true;
}

}  // namespace

// An engine that follows one network through edits of every kind, made
// through the methods that log them, lays it out as a fresh layout would and
// computes the plain loop's bits on one, two and three threads.
TEST(PropagationEngine, FollowsLoggedEdits) {
  struct Edit {
    const char* what;
    std::function<void(CNetwork&, std::mt19937_64&)> apply;
  };
  const std::vector<Edit> edits = {
      {"probability of one arc",
       [](CNetwork& net, std::mt19937_64& rng) {
         const ArcHandle a = AnyArc(net, rng);
         net.SetArcProbability(a, a->m_arc.m_prob + 0.125);
       }},
      {"kind of one node",
       [](CNetwork& net, std::mt19937_64& rng) {
         const NodeHandle n = AnyNode(net, rng);
         net.SetNodeKind(n, (n->m_node.m_kind + 1) % 3);
       }},
      {"whole records",
       [](CNetwork& net, std::mt19937_64& rng) {
         const NodeHandle n = AnyNode(net, rng);
         CNetNode node = n->m_node;
         node.m_kind = NODE_INITIAL;
         net.SetNodeRecord(n, node);
         const ArcHandle a = AnyArc(net, rng);
         CNetArc arc = a->m_arc;
         arc.m_prob = -arc.m_prob;
         net.SetArcRecord(a, arc);
       }},
      {"node added", [](CNetwork& net, std::mt19937_64&) { Add(net, NODE_STATE); }},
      {"node added with arcs",
       [](CNetwork& net, std::mt19937_64& rng) {
         const NodeHandle n = Add(net, NODE_INITIAL);
         for (int i = 0; i < 3; ++i) {
           CNetArc arc;
           arc.m_prob = 0.2;
           net.AddArc(arc, n, AnyNode(net, rng));
           net.AddArc(arc, AnyNode(net, rng), n);
         }
       }},
      {"arc added",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetArc arc;
         arc.m_prob = 0.3;
         net.AddArc(arc, AnyNode(net, rng), AnyNode(net, rng));
       }},
      {"arc removed", [](CNetwork& net, std::mt19937_64& rng) { net.RemoveArc(AnyArc(net, rng)); }},
      {"node removed",
       [](CNetwork& net, std::mt19937_64& rng) { net.RemoveNode(AnyNode(net, rng)); }},
      {"fields written directly, then announced",
       [](CNetwork& net, std::mt19937_64&) {
         for (ArcEntry& a : net.Arcs()) a.m_arc.m_prob = a.m_arc.m_prob * 0.75;
         net.ValuesChanged();
       }},
      {"copy assigned",
       [](CNetwork& net, std::mt19937_64& rng) {
         CNetwork other;
         Fill(other, rng, 30, 90);
         net = other;
       }},
      {"cleared and filled again",
       [](CNetwork& net, std::mt19937_64& rng) {
         net.Clear();
         Fill(net, rng, 40, 150);
       }},
  };
  std::mt19937_64 rng(99);
  CNetwork net;
  Fill(net, rng, 40, 150);
  CPropagationEngine engine;
  for (int round = 0; round < 3; ++round) {
    for (const Edit& first : edits) {
      for (const Edit& second : edits) {
        if (net.Nodes().size() < 10 || net.ArcCount() < 20) {
          net.Clear();
          Fill(net, rng, 40, 150);
        }
        first.apply(net, rng);
        second.apply(net, rng);
        const auto job = engine.Prepare(net);
        ASSERT_TRUE(engine.MatchesFreshLayout(net)) << first.what << ", then " << second.what;
        const Result want = PlainPropagate(net, 6);
        for (unsigned threads : {1u, 2u, 3u}) {
          PropagationControl control;
          control.threads = threads;
          PropagationResults got;
          ASSERT_TRUE(job->Run(6, control, got));
          ASSERT_TRUE(SameAsPlain(got, want))
              << first.what << ", then " << second.what << ", " << threads << " threads";
        }
      }
    }
  }
}

// A job is a picture of the network when it was prepared: edits made later
// do not reach it.
TEST(PropagationEngine, JobIsUnaffectedByLaterEdits) {
  std::mt19937_64 rng(3);
  CNetwork net;
  Fill(net, rng, 50, 200);
  CPropagationEngine engine;
  const auto job = engine.Prepare(net);
  const Result before = PlainPropagate(net, 9);
  net.RemoveNode(AnyNode(net, rng));
  net.SetArcProbability(AnyArc(net, rng), 0.9);
  Add(net, NODE_INITIAL);
  engine.Prepare(net);
  PropagationResults got;
  ASSERT_TRUE(job->Run(9, {}, got));
  EXPECT_TRUE(SameAsPlain(got, before));
}

// A run stops when asked, on one thread or several, and says so; progress
// counts the steps done; an observer sees every step as a run of that many
// steps ends.
TEST(PropagationEngine, CancelProgressAndObserver) {
  std::mt19937_64 rng(11);
  CNetwork net;
  Fill(net, rng, 60, 240);
  CPropagationEngine engine;
  const auto job = engine.Prepare(net);
  for (unsigned threads : {1u, 2u}) {
    std::atomic<bool> cancel{true};
    PropagationControl control;
    control.threads = threads;
    control.cancel = &cancel;
    PropagationResults out;
    out.prob = {42.0};
    EXPECT_FALSE(job->Run(1000, control, out));
    EXPECT_EQ(out.prob, std::vector<double>{42.0});  // untouched
    cancel = false;
    std::atomic<int32_t> done{0};
    control.stepsDone = &done;
    EXPECT_TRUE(job->Run(250, control, out));
    EXPECT_EQ(done.load(), 250);
  }
  std::vector<std::vector<double>> seen;
  PropagationControl control;
  control.observe = [&](int32_t step, const std::vector<double>& prob) {
    EXPECT_EQ(step, static_cast<int32_t>(seen.size()));
    seen.push_back(prob);
  };
  PropagationResults out;
  ASSERT_TRUE(job->Run(12, control, out));
  ASSERT_EQ(seen.size(), 13u);
  for (int32_t k = 0; k <= 12; ++k) {
    const Result want = PlainPropagate(net, k);
    for (size_t i = 0; i < want.prob.size(); ++i)
      ASSERT_TRUE(SameBits(seen[static_cast<size_t>(k)][i], want.prob[i])) << "step " << k;
  }
}
