#include "network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "geometry.h"
#include "network_builder.h"

namespace {

NodeHandle Add(CNetwork& net, const std::string& name, int kind = NODE_STATE) {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  return net.AddNode(n);
}

ArcHandle Link(CNetwork& net, NodeHandle a, NodeHandle b, double p = 0.5) {
  CNetArc arc;
  arc.m_prob = p;
  return net.AddArc(arc, a, b).first;
}

std::string NodeNames(const CNetwork& net) {
  std::string s;
  for (const NodeEntry& e : net.Nodes()) s += e.m_node.m_name + " ";
  return s;
}

std::string ArcNames(const CNetwork& net) {
  std::string s;
  for (const ArcEntry& a : net.Arcs()) s += a.m_from->m_node.m_name + a.m_to->m_node.m_name + " ";
  return s;
}

// Every arc is in both indexes under the other end, the indexes hold nothing
// else, and they iterate in handle order.
void ExpectIndexesMatchArcs(const CNetwork& net) {
  std::map<std::pair<const NodeEntry*, const NodeEntry*>, const ArcEntry*> arcs;
  for (const ArcEntry& a : net.Arcs()) arcs[{a.m_from.get(), a.m_to.get()}] = &a;
  const auto arcOf = [&](const NodeEntry* from, const NodeEntry* to) -> const ArcEntry* {
    const auto it = arcs.find({from, to});
    return it == arcs.end() ? nullptr : it->second;
  };
  size_t inTotal = 0, outTotal = 0;
  for (const NodeEntry& e : net.Nodes()) {
    NodeHandle previous;
    for (const auto& [from, arc] : e.m_in) {
      EXPECT_TRUE(!previous || previous < from);
      previous = from;
      EXPECT_EQ(arcOf(from.get(), &e), arc.get());
      ++inTotal;
    }
    previous = NodeHandle();
    for (const auto& [to, arc] : e.m_out) {
      EXPECT_TRUE(!previous || previous < to);
      previous = to;
      EXPECT_EQ(arcOf(&e, to.get()), arc.get());
      ++outTotal;
    }
  }
  EXPECT_EQ(inTotal, arcs.size());
  EXPECT_EQ(outTotal, arcs.size());
  EXPECT_EQ(static_cast<size_t>(net.ArcCount()), arcs.size());
}

TEST(Geometry, BoundsLabelPointsAndHitBoxes) {
  struct BoundsCase {
    int kind;
    const char* name;
    CPoint pos;
    CRect want;
  };
  const BoundsCase bounds[] = {
      {NODE_STATE, "S", {100, 50}, {90, 40, 110, 60}},
      {NODE_INITIAL, "", {0, 0}, {-10, -10, 10, 10}},
      {7, "any other kind is a circle", {5, 5}, {-5, -5, 15, 15}},
      {NODE_COMMENT, "abc", {10, 20}, {10, 20, 38, 38}},
      {NODE_COMMENT, "", {10, 20}, {10, 20, 14, 38}},
      {NODE_COMMENT, "状態", {0, 0}, {0, 0, 36, 18}},
      {NODE_COMMENT, "ｱｲ", {0, 0}, {0, 0, 20, 18}},  // half-width katakana: one byte each
  };
  for (const BoundsCase& c : bounds) {
    CNetNode n;
    n.m_kind = c.kind;
    n.m_name = c.name;
    n.m_pos = c.pos;
    EXPECT_EQ(n.GetBounds(), c.want) << c.name;
  }

  const std::tuple<CPoint, CPoint, CPoint> labels[] = {
      {{0, 0}, {100, 0}, {60, 0}}, {{100, 0}, {0, 0}, {40, 0}},
      {{0, 0}, {15, 7}, {8, 3}},  // 15 / 2 = 7, -15 / 10 = -1, 7 / 2 = 3, -7 / 10 = 0
      {{15, 7}, {0, 0}, {6, 3}},   {{-15, -7}, {0, 0}, {-6, -3}},
  };
  for (const auto& [s, t, want] : labels) {
    EXPECT_EQ(ArcLabelPoint(s, t), want) << s.x << "," << s.y << " -> " << t.x << "," << t.y;
    const CRect box = ArcHitBox(s, t);
    EXPECT_EQ(box, (CRect{want.x - 30, want.y - 30, want.x + 30, want.y + 30}));
  }
  EXPECT_EQ(ArcHitBox({0, 0}, {100, 0}), (CRect{30, -30, 90, 30}));
  // Right and bottom edges lie outside.
  const CRect r{0, 0, 10, 10};
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_TRUE(r.Contains({9, 9}));
  EXPECT_FALSE(r.Contains({10, 5}));
  EXPECT_FALSE(r.Contains({5, 10}));
}

// Positions near the ends of the 32-bit range wrap around exactly as 32-bit
// arithmetic does (and as the drawing always has), without overflowing.
TEST(Geometry, PositionsNearTheEndsOfTheRangeWrap) {
  constexpr int32_t kMax = INT32_MAX;
  constexpr int32_t kMin = INT32_MIN;
  struct BoundsCase {
    int kind;
    const char* name;
    CPoint pos;
    CRect want;
  };
  const BoundsCase bounds[] = {
      {NODE_STATE, "", {kMax, kMax}, {kMax - 10, kMax - 10, kMin + 9, kMin + 9}},
      {NODE_STATE, "", {kMin, kMin}, {kMax - 9, kMax - 9, kMin + 10, kMin + 10}},
      // 13 bytes: 8 x 13 + 4 = 108 runs past the end.
      {NODE_COMMENT, "thirteen char", {2147483547, kMax}, {2147483547, kMax, kMin + 7, kMin + 17}},
  };
  for (const BoundsCase& c : bounds) {
    CNetNode n;
    n.m_kind = c.kind;
    n.m_name = c.name;
    n.m_pos = c.pos;
    EXPECT_EQ(n.GetBounds(), c.want) << c.pos.x << "," << c.pos.y;
  }
  // The sum and the difference wrap before they are halved and divided.
  const std::tuple<CPoint, CPoint, CPoint> labels[] = {
      {{2000000000, 0}, {2000000000, 0}, {-147483648, 0}},
      {{-2000000000, 0}, {2000000000, 0}, {-29496729, 0}},
      {{2000000000, 0}, {-2000000000, 0}, {29496729, 0}},
      {{2147483617, 0}, {2147483617, 0}, {-31, 0}},  // a loop
      {{kMin, kMin}, {kMin, kMin}, {0, 0}},
  };
  for (const auto& [s, t, want] : labels)
    EXPECT_EQ(ArcLabelPoint(s, t), want) << s.x << " -> " << t.x;
}

TEST(Geometry, Cp932Length) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},
      {"abc", 3},
      {"状態", 4},
      {"ｱｲｳ", 3},
      {"aｱ状", 4},
      {"é", 2},
      {"\xF0\x9F\x98\x80", 2},  // outside the code page: still one character
      {"ﾟ", 1},
      {"｡", 1},
      {"ｰ", 1},
      {"\xEF\xBF\xA0", 2}};
  for (auto [text, want] : cases) EXPECT_EQ(Cp932Length(text), want) << text;
}

TEST(Network, AddArcRefusesDuplicatesOnly) {
  CNetwork net;
  NodeHandle a = Add(net, "A"), b = Add(net, "B");
  auto first = net.AddArc(CNetArc{0.3, "", 0}, a, b);
  EXPECT_TRUE(first.second);
  auto again = net.AddArc(CNetArc{0.9, "", 0}, a, b);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(net.ArcCount(), 1);
  EXPECT_EQ(first.first->m_arc.m_prob, 0.3);
  EXPECT_TRUE(net.AddArc(CNetArc{}, b, a).second);
  EXPECT_TRUE(net.AddArc(CNetArc{}, a, a).second);  // a loop
  EXPECT_EQ(net.ArcCount(), 3);
  EXPECT_EQ(net.FindArc(a, b), first.first);
  EXPECT_FALSE(net.FindArc(b, b));
  EXPECT_EQ(ArcNames(net), "AB BA AA ");
  ExpectIndexesMatchArcs(net);
}

TEST(Network, RemovalsKeepTheOrderOfTheRest) {
  CNetwork net;
  NodeHandle a = Add(net, "A"), b = Add(net, "B"), c = Add(net, "C"), d = Add(net, "D");
  Link(net, a, b);
  Link(net, c, b);
  Link(net, b, d);
  Link(net, a, c);
  ArcHandle dc = Link(net, d, c);
  Link(net, c, a);
  Link(net, b, b);
  // B has two incoming arcs, one outgoing and a loop.
  net.RemoveNode(b);
  EXPECT_EQ(NodeNames(net), "A C D ");
  EXPECT_EQ(ArcNames(net), "AC DC CA ");
  ExpectIndexesMatchArcs(net);
  net.RemoveArc(dc);
  EXPECT_EQ(ArcNames(net), "AC CA ");
  EXPECT_FALSE(net.FindArc(d, c));
  ExpectIndexesMatchArcs(net);
  // Handles of the rest stay valid, and new entries go to the end.
  NodeHandle e = Add(net, "E");
  Link(net, e, a);
  EXPECT_EQ(NodeNames(net), "A C D E ");
  EXPECT_EQ(ArcNames(net), "AC CA EA ");
  EXPECT_EQ(c->m_node.m_name, "C");
  ExpectIndexesMatchArcs(net);
  net.Clear();
  EXPECT_EQ(net.NodeCount(), 0);
  EXPECT_EQ(net.ArcCount(), 0);
  EXPECT_TRUE(net.Nodes().empty());
}

TEST(Network, CopiesAreDeepAndIndependent) {
  CNetwork src;
  NodeHandle a = Add(src, "A", NODE_INITIAL), b = Add(src, "B"), z = Add(src, "Z", NODE_COMMENT);
  a->m_node.m_prob = 0.25;
  a->m_node.m_time = 3.5;
  a->m_node.m_pos = {7, 8};
  Link(src, b, a, 0.125)->m_arc.m_var = "p";
  Link(src, a, b, 0.75)->m_arc.m_color = 0x00FF00;
  Link(src, z, a);
  src.RemoveNode(Add(src, "gone"));

  CNetwork copy(src);
  EXPECT_EQ(NodeNames(copy), "A B Z ");
  EXPECT_EQ(ArcNames(copy), "BA AB ZA ");
  ExpectIndexesMatchArcs(copy);
  auto s = src.Nodes().begin();
  for (const NodeEntry& e : copy.Nodes()) {
    EXPECT_NE(&e, &*s);
    EXPECT_EQ(e.m_node.m_kind, s->m_node.m_kind);
    EXPECT_EQ(e.m_node.m_prob, s->m_node.m_prob);
    EXPECT_EQ(e.m_node.m_time, s->m_node.m_time);
    EXPECT_EQ(e.m_node.m_pos, s->m_node.m_pos);
    ++s;
  }
  auto sa = src.Arcs().begin();
  for (const ArcEntry& arc : copy.Arcs()) {
    EXPECT_EQ(arc.m_arc.m_prob, sa->m_arc.m_prob);
    EXPECT_EQ(arc.m_arc.m_var, sa->m_arc.m_var);
    EXPECT_EQ(arc.m_arc.m_color, sa->m_arc.m_color);
    EXPECT_NE(arc.m_from, sa->m_from);
    ++sa;
  }
  // Copying reads the source and nothing more: a const network can be
  // copied from another thread while it is read elsewhere.
  EXPECT_EQ(z->m_index, -1);

  NodeHandle copyA(&copy.Nodes().front());
  copy.RemoveNode(copyA);
  copy.Nodes().front().m_node.m_name = "changed";
  Link(copy, NodeHandle(&copy.Nodes().back()), NodeHandle(&copy.Nodes().front()));
  EXPECT_EQ(NodeNames(src), "A B Z ");
  EXPECT_EQ(ArcNames(src), "BA AB ZA ");
  ExpectIndexesMatchArcs(src);
  ExpectIndexesMatchArcs(copy);

  CNetwork assigned;
  Add(assigned, "old");
  assigned = src;
  EXPECT_EQ(NodeNames(assigned), "A B Z ");
  EXPECT_EQ(ArcNames(assigned), "BA AB ZA ");
  CNetwork moved(std::move(assigned));
  EXPECT_EQ(ArcNames(moved), "BA AB ZA ");
  ExpectIndexesMatchArcs(moved);
}

TEST(Network, CountStatesSkipsComments) {
  CNetwork net;
  for (int kind : {NODE_STATE, NODE_STATE, NODE_INITIAL, NODE_COMMENT, NODE_COMMENT, NODE_COMMENT})
    Add(net, "", kind);
  EXPECT_EQ(net.CountStates(), 3);
  Add(net, "", -4);  // read from a file unchecked: below 2 counts
  Add(net, "", 9);
  EXPECT_EQ(net.CountStates(), 4);
}

// Random adds and removals, including hubs whose indexes span many blocks,
// checked against a plain ordered map of the arcs after every round.
TEST(Network, IndexesFollowRandomEdits) {
  std::mt19937 rng(7);
  CNetwork net;
  std::vector<NodeHandle> nodes;
  for (int i = 0; i < 600; ++i) nodes.push_back(Add(net, std::to_string(i)));
  std::map<std::pair<NodeEntry*, NodeEntry*>, ArcEntry*> want;
  const auto hub = nodes[0];
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 1500; ++i) {
      NodeHandle a = nodes[rng() % nodes.size()], b = nodes[rng() % nodes.size()];
      if (i % 3 == 0) a = hub;
      if (i % 3 == 1) b = hub;
      auto [arc, added] = net.AddArc(CNetArc{}, a, b);
      EXPECT_EQ(added, !want.count({a.get(), b.get()}));
      if (added) want[{a.get(), b.get()}] = arc.get();
    }
    for (int i = 0; i < 700 && !want.empty(); ++i) {
      auto it = want.begin();
      std::advance(it, rng() % want.size());
      net.RemoveArc(net.FindArc(NodeHandle(it->first.first), NodeHandle(it->first.second)));
      want.erase(it);
    }
    for (int i = 0; i < 60; ++i) nodes.push_back(Add(net, "n"));
    ExpectIndexesMatchArcs(net);
    EXPECT_EQ(static_cast<size_t>(net.ArcCount()), want.size());
    for (const auto& [ends, arc] : want)
      EXPECT_EQ(net.FindArc(NodeHandle(ends.first), NodeHandle(ends.second)).get(), arc);
    CNetwork copy(net);
    ExpectIndexesMatchArcs(copy);
  }
  EXPECT_GT(hub->m_in.size(), 300u);  // more than one block
  net.RemoveNode(hub);
  for (auto it = want.begin(); it != want.end();)
    it = (it->first.first == hub.get() || it->first.second == hub.get()) ? want.erase(it) : ++it;
  EXPECT_EQ(static_cast<size_t>(net.ArcCount()), want.size());
  ExpectIndexesMatchArcs(net);
}

// A hub's index grows past one block, is emptied arc by arc in random order
// (blocks merge away until one is left, then none), and grows again.
TEST(Network, AnIndexEmptiedFromManyBlocksGrowsAgain) {
  std::mt19937 rng(11);
  CNetwork net;
  const NodeHandle hub = Add(net, "hub");
  std::vector<NodeHandle> others;
  for (int i = 0; i < 700; ++i) others.push_back(Add(net, std::to_string(i)));
  for (int round = 0; round < 2; ++round) {
    std::vector<ArcHandle> arcs;
    for (const NodeHandle& n : others) {
      arcs.push_back(net.AddArc(CNetArc{}, hub, n).first);
      arcs.push_back(net.AddArc(CNetArc{}, n, hub).first);
    }
    ASSERT_EQ(hub->m_out.size(), others.size());
    ASSERT_EQ(hub->m_in.size(), others.size());
    std::shuffle(arcs.begin(), arcs.end(), rng);
    for (size_t i = 0; i < arcs.size(); ++i) {
      net.RemoveArc(arcs[i]);
      if (i % 97 == 0 || arcs.size() - i < 5) ExpectIndexesMatchArcs(net);
    }
    EXPECT_TRUE(hub->m_out.empty());
    EXPECT_TRUE(hub->m_in.empty());
    EXPECT_EQ(hub->m_out.begin(), hub->m_out.end());
    EXPECT_FALSE(net.FindArc(hub, others[0]));
  }
}

}  // namespace

// A network filled in one go holds what one added node by node and arc by
// arc holds: the same lists, the same refusals of repeated arcs, indexes
// that agree with the arcs; and it can be edited afterwards like any other.
TEST(NetworkBuilder, BuildsWhatAddingOneByOneBuilds) {
  std::mt19937 rng(8);
  for (int round = 0; round < 20; ++round) {
    const int nodes = 1 + static_cast<int>(rng() % 40);
    const int arcs = static_cast<int>(rng() % 120);
    std::vector<std::tuple<uint32_t, uint32_t, double>> ends;
    for (int i = 0; i < arcs; ++i)  // repeats and loops included
      ends.emplace_back(rng() % nodes, rng() % nodes, i * 0.01);
    CNetwork slow, fast;
    std::vector<NodeHandle> handles;
    {
      CNetworkBuilder builder(fast, static_cast<size_t>(nodes), ends.size());
      for (int i = 0; i < nodes; ++i) {
        CNetNode n;
        n.m_name = "n" + std::to_string(i);
        handles.push_back(slow.AddNode(n));
        builder.AddNode(n);
      }
      for (const auto& [from, to, p] : ends) {
        CNetArc a;
        a.m_prob = p;
        slow.AddArc(a, handles[from], handles[to]);
        builder.AddArc(a, from, to);
      }
      builder.Finish();
    }
    ASSERT_EQ(NodeNames(fast), NodeNames(slow));
    ASSERT_EQ(ArcNames(fast), ArcNames(slow));
    std::vector<double> fastProbs, slowProbs;
    for (const ArcEntry& a : fast.Arcs()) fastProbs.push_back(a.m_arc.m_prob);
    for (const ArcEntry& a : slow.Arcs()) slowProbs.push_back(a.m_arc.m_prob);
    ASSERT_EQ(fastProbs, slowProbs);  // the first of repeated arcs stays
    ExpectIndexesMatchArcs(fast);
    if (fast.NodeCount() > 2) {
      fast.RemoveNode(NodeHandle(&fast.Nodes().front()));
      Link(fast, NodeHandle(&fast.Nodes().back()), NodeHandle(&fast.Nodes().front()));
      ExpectIndexesMatchArcs(fast);
    }
  }
  // A builder that does not finish (a file that ends too soon) leaves an
  // empty network.
  CNetwork net;
  Add(net, "old");
  {
    CNetworkBuilder builder(net, 2, 1);
    builder.AddNode(CNetNode());
  }
  EXPECT_EQ(net.NodeCount(), 0);
  EXPECT_EQ(net.ArcCount(), 0);
}
