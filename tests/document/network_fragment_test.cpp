// The clipboard's fragment: what it takes, its bytes and back, and where a
// paste puts it.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "network_fragment.h"

namespace {

NodeHandle Add(CNetwork& net, CPoint pos, const std::string& name, int32_t kind = NODE_STATE) {
  CNetNode n;
  n.m_kind = kind;
  n.m_pos = pos;
  n.m_name = name;
  return net.AddNode(n);
}

ArcHandle Link(CNetwork& net, NodeHandle from, NodeHandle to, double prob,
               const std::string& var = {}, int32_t color = 0) {
  CNetArc arc;
  arc.m_prob = prob;
  arc.m_var = var;
  arc.m_color = color;
  return net.AddArc(arc, from, to).first;
}

std::vector<std::string> Lines(const CNetwork& net) {
  std::vector<std::string> lines;
  for (const NodeEntry& e : net.Nodes())
    lines.push_back(std::to_string(e.m_node.m_kind) + "|" + e.m_node.m_name + "|" +
                    std::to_string(e.m_node.m_pos.x) + "," + std::to_string(e.m_node.m_pos.y));
  for (const ArcEntry& a : net.Arcs())
    lines.push_back(a.m_from->m_node.m_name + ">" + a.m_to->m_node.m_name + "|" +
                    std::to_string(std::bit_cast<uint64_t>(a.m_arc.m_prob)) + "|" + a.m_arc.m_var +
                    "|" + std::to_string(a.m_arc.m_color));
  return lines;
}

// Every bit of every probability, names with any character, kinds and
// places at the ends of their ranges come back as they went.
TEST(NetworkFragment, BytesReadBackToTheSameFragment) {
  NetworkFragment f;
  const std::string nul("a\0b", 3);
  const NodeHandle n1 = Add(f.network, {INT32_MIN, INT32_MAX}, "状態 \"1\", \\ \n", NODE_INITIAL);
  const NodeHandle n2 = Add(f.network, {0, -1}, nul, 7);
  const NodeHandle n3 = Add(f.network, {5, 5}, "", NODE_COMMENT);
  const double probs[] = {0.1,
                          -0.0,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1.0 / 3.0};
  const NodeHandle ends[][2] = {{n1, n2}, {n2, n1}, {n1, n1}, {n2, n3},
                                {n3, n1}, {n3, n2}, {n2, n2}};
  for (size_t i = 0; i < std::size(probs); ++i)
    Link(f.network, ends[i][0], ends[i][1], probs[i], i == 1 ? "p" : "", i == 0 ? -1 : INT32_MAX);
  Link(f.network, n1, n3, std::nan(""), "変数");
  f.variables = {{"p", 0.3}, {"変数", 1.0}};

  const std::optional<NetworkFragment> back = DecodeFragment(EncodeFragment(f));
  ASSERT_TRUE(back);
  std::vector<std::string> expected = Lines(f.network);
  std::vector<std::string> got = Lines(back->network);
  // Every NaN reads back as the one NaN the files write; it is a NaN still.
  expected.back().clear();
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(std::isnan(back->network.Arcs().back().m_arc.m_prob));
  EXPECT_EQ(back->network.Arcs().back().m_arc.m_var, "変数");
  got.back().clear();
  EXPECT_EQ(got, expected);
  EXPECT_EQ(back->variables, f.variables);
}

// Bytes another program put there under the fragment's type: anything that
// is not a whole, consistent fragment is refused.
TEST(NetworkFragment, DamagedBytesAreRefused) {
  const char* node = R"({"kind":0,"x":1,"y":2,"name":"A"})";
  const auto doc = [&](const std::string& nodes, const std::string& arcs,
                       const std::string& variables = "{}", const std::string& version = "1") {
    return QByteArray::fromStdString(R"({"wendrel-fragment":)" + version + R"(,"nodes":[)" + nodes +
                                     R"(],"arcs":[)" + arcs + R"(],"variables":)" + variables +
                                     "}");
  };
  const std::string two = std::string(node) + "," + node;
  const std::string arc = R"({"from":0,"to":1,"probability":"0.5","color":0})";
  ASSERT_TRUE(DecodeFragment(doc(two, arc)));
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"not JSON", "from,to,probability\nA,B,1\n"},
      {"cut short", doc(two, arc).left(40)},
      {"another version", doc(two, arc, "{}", "2")},
      {"no nodes", R"({"wendrel-fragment":1,"arcs":[],"variables":{}})"},
      {"a place past the range", doc(R"({"kind":0,"x":2147483648,"y":2,"name":"A"})", "")},
      {"a place with a fraction", doc(R"({"kind":0,"x":1.5,"y":2,"name":"A"})", "")},
      {"a name that is no text", doc(R"({"kind":0,"x":1,"y":2,"name":3})", "")},
      {"an arc to a node that is not there",
       doc(two, R"({"from":0,"to":2,"probability":"0.5","color":0})")},
      {"a negative end", doc(two, R"({"from":-1,"to":1,"probability":"0.5","color":0})")},
      {"two arcs between the same ends", doc(two, arc + "," + arc)},
      {"a probability that is no number",
       doc(two, R"({"from":0,"to":1,"probability":"half","color":0})")},
      {"a probability as a JSON number",
       doc(two, R"({"from":0,"to":1,"probability":0.5,"color":0})")},
      {"a variable's value that is no number", doc(two, arc, R"({"p":"x"})")},
  };
  for (const Case& k : cases) EXPECT_FALSE(DecodeFragment(k.bytes)) << k.what;
}

// What Copy takes from a network.
TEST(NetworkFragment, CopyTakesTheSelectionAndTheVariablesItsArcsName) {
  CNetwork net;
  const NodeHandle a = Add(net, {0, 0}, "A"), b = Add(net, {10, 0}, "B"),
                   c = Add(net, {20, 0}, "C");
  const ArcHandle ab = Link(net, a, b, 0.3, "p");
  Link(net, b, a, 0.0, "undefined");
  Link(net, b, c, 0.5, "q");
  const ArcHandle ca = Link(net, c, a, 0.25);
  // A faulty text still defines the pairs before the fault.
  const std::string text = "p 0.3 q 0.5 r 0.2 s";

  NetworkFragment byNodes = CopyFragment(net, {a, b}, {}, text);
  EXPECT_EQ(Lines(byNodes.network),
            (std::vector<std::string>{"0|A|0,0", "0|B|10,0", Lines(net)[3], Lines(net)[4]}));
  EXPECT_EQ(byNodes.variables, (VariableMap{{"p", 0.3}}));

  NetworkFragment byArcs = CopyFragment(net, {}, {ca, ab}, text);
  EXPECT_EQ(Lines(byArcs.network), (std::vector<std::string>{"0|A|0,0", "0|B|10,0", "0|C|20,0",
                                                             Lines(net)[3], Lines(net)[6]}));
  EXPECT_EQ(byArcs.variables, (VariableMap{{"p", 0.3}}));
  EXPECT_TRUE(CopyFragment(net, {}, {}, text).Empty());
}

// Where a paste goes: the top left of the fragment at the pointer, or steps
// down and right from the originals until nothing lands on a node; always
// within the 32-bit range.
TEST(NetworkFragment, PasteShiftKeepsClearOfNodesAndInsideTheRange) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  struct Case {
    const char* what;
    std::vector<CPoint> target;
    std::vector<CPoint> fragment;
    std::optional<CPoint> at;
    int64_t dx, dy;
  };
  const Case cases[] = {
      {"beside the originals", {{0, 0}}, {{0, 0}}, {}, 20, 20},
      {"an empty target: still beside", {}, {{0, 0}}, {}, 20, 20},
      {"past earlier pastes", {{0, 0}, {20, 20}, {40, 40}}, {{0, 0}}, {}, 60, 60},
      {"one node of several blocked is enough", {{30, 45}}, {{0, 0}, {10, 25}}, {}, 40, 40},
      {"near the end of the range: back", {}, {{kMax - 5, 0}}, {}, -20, 20},
      {"at the start of the range: forward", {}, {{kMin, kMin}}, {}, 20, 20},
      {"a fragment as wide as the range: clamped", {}, {{kMin, 0}, {kMax, 0}}, {}, 0, 20},
      {"at the pointer", {{5, 5}}, {{100, 300}, {50, 400}}, CPoint{5, 5}, -45, -295},
      {"at the pointer, held inside the range",
       {},
       {{0, 0}, {kMax - 100, 0}},
       CPoint{500, kMin},
       100,
       kMin},
  };
  for (const Case& k : cases) {
    CNetwork target, fragment;
    for (CPoint p : k.target) Add(target, p, "t");
    for (CPoint p : k.fragment) Add(fragment, p, "f");
    const PasteShift s = ChoosePasteShift(target, fragment, k.at);
    EXPECT_EQ(s.dx, k.dx) << k.what;
    EXPECT_EQ(s.dy, k.dy) << k.what;
  }
}

}  // namespace
