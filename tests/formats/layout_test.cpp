// States laid out where they had no place: apart, labels included, and
// inside the drawing area.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats_fixtures.h"
#include "layout.h"

namespace {

// What a node shows: a state's square with its label "name(0.00)" on the
// right, 8 units a byte; a comment's text.
CRect Shown(const CNetNode& n) {
  if (n.m_kind == NODE_COMMENT) return n.GetBounds();
  const int label = 15 + 8 * (Cp932Length(n.m_name) + 6);
  return {n.m_pos.x - 10, n.m_pos.y - 10, n.m_pos.x + label, n.m_pos.y + 20};
}

bool Overlap(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A pair of nodes whose shown rooms overlap, found by a sweep along x.
std::string FirstOverlap(const CNetwork& net) {
  std::vector<std::pair<CRect, std::string>> rooms;
  for (const NodeEntry& e : net.Nodes()) rooms.emplace_back(Shown(e.m_node), e.m_node.m_name);
  std::sort(rooms.begin(), rooms.end(),
            [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
  for (size_t i = 0; i < rooms.size(); ++i)
    for (size_t j = i + 1; j < rooms.size() && rooms[j].first.left < rooms[i].first.right; ++j)
      if (Overlap(rooms[i].first, rooms[j].first))
        return rooms[i].second + " and " + rooms[j].second;
  return {};
}

// States named by number, each with arcs to `degree` random others; or a
// path when `degree` is 0.
CNetwork Chain(size_t states, unsigned degree, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<NodeSpec> nodes;
  std::vector<ArcSpec> arcs;
  for (size_t i = 0; i < states; ++i) nodes.push_back({NODE_STATE, "q" + std::to_string(i), {}});
  for (size_t i = 0; i < states; ++i) {
    if (degree == 0 && i + 1 < states) arcs.push_back({int(i), int(i + 1), 0.5});
    for (unsigned d = 0; d < degree; ++d) arcs.push_back({int(i), int(rng() % states), 0.1});
  }
  return Build(nodes, arcs);
}

void ExpectApartAndInside(CNetwork& net, const COptionDlg& settings) {
  EXPECT_EQ(FirstOverlap(net), "");
  for (const NodeEntry& e : net.Nodes()) {
    const CRect r = Shown(e.m_node);
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= int64_t{settings.m_width} &&
                r.bottom <= int64_t{settings.m_height})
        << e.m_node.m_name << " at " << e.m_node.m_pos.x << "," << e.m_node.m_pos.y;
  }
}

TEST(Layout, EachMethodKeepsStatesApartAndInsideTheArea) {
  const struct {
    LayoutMethod method;
    size_t states;
    unsigned degree;
  } cases[] = {
      {LayoutMethod::Layered, 60, 2},
      {LayoutMethod::ForceDirected, 400, 3},
      {LayoutMethod::Grid, 5000, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.states);
    CNetwork net = Chain(c.states, c.degree);
    // A comment without a place is laid out like a state.
    CNetNode comment;
    comment.m_kind = NODE_COMMENT;
    comment.m_name = "a comment of some length";
    net.AddNode(comment);
    const std::vector<bool> positioned(c.states + 1, false);
    EXPECT_EQ(LayOutNodes(net, positioned, c.method), c.method);
    COptionDlg settings;
    double zoom = 1.0;
    FitDrawingArea(net, settings, &zoom);
    ExpectApartAndInside(net, settings);
  }
}

TEST(Layout, TheMethodFollowsTheSize) {
  const struct {
    size_t nodes, arcs;
    LayoutMethod method;
  } cases[] = {
      {0, 0, LayoutMethod::None},
      {1, 0, LayoutMethod::Layered},
      {300, 900, LayoutMethod::Layered},
      {300, 901, LayoutMethod::ForceDirected},
      {301, 0, LayoutMethod::ForceDirected},
      {2000, 20000, LayoutMethod::ForceDirected},
      {2000, 20001, LayoutMethod::Grid},
      {2001, 0, LayoutMethod::Grid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseLayoutMethod(c.nodes, c.arcs), c.method) << c.nodes << " " << c.arcs;
}

TEST(Layout, ALongPathIsFoldedRatherThanRanked) {
  CNetwork net = Chain(120, 0);
  EXPECT_EQ(LayOutNodes(net, std::vector<bool>(120, false)), LayoutMethod::ForceDirected);
  COptionDlg settings;
  double zoom = 1.0;
  FitDrawingArea(net, settings, &zoom);
  ExpectApartAndInside(net, settings);
}

TEST(Layout, NodesWithPlacesStayAndTheOthersGoBelow) {
  CNetwork net = Chain(30, 2);
  std::vector<bool> positioned(30, false);
  int i = 0;
  for (NodeEntry& e : net.Nodes()) {
    if (i % 10 == 0) {
      positioned[static_cast<size_t>(i)] = true;
      e.m_node.m_pos = {100 + i, 200 + 3 * i};
    }
    ++i;
  }
  LayOutNodes(net, positioned);
  i = 0;
  for (const NodeEntry& e : net.Nodes()) {
    if (i % 10 == 0)
      EXPECT_EQ(e.m_node.m_pos, (CPoint{100 + i, 200 + 3 * i}));
    else
      EXPECT_GT(e.m_node.m_pos.y - 10, 200 + 3 * 20 + 20);
    ++i;
  }
  COptionDlg settings;
  double zoom = 1.0;
  FitDrawingArea(net, settings, &zoom);
  ExpectApartAndInside(net, settings);
}

TEST(Layout, AnAreaLargerThanTheViewShowsLowersTheZoom) {
  CNetwork net = Build({{NODE_STATE, "near", {20, 20}}, {NODE_STATE, "far", {60000, 30}}}, {});
  COptionDlg settings;
  double zoom = 1.0;
  FitDrawingArea(net, settings, &zoom);
  EXPECT_GT(settings.m_width, 60000u);
  EXPECT_EQ(settings.m_height, 400u);
  EXPECT_LT(zoom, 1.0);
  EXPECT_LE(settings.m_width * zoom, 32767.0);
  EXPECT_GT(settings.m_width * zoom, 32766.0);

  // A small chain keeps the usual area and zoom.
  CNetwork small = Chain(3, 1);
  COptionDlg usual;
  zoom = 1.0;
  LayOutNodes(small, std::vector<bool>(3, false));
  FitDrawingArea(small, usual, &zoom);
  EXPECT_EQ(usual.m_width, 600u);
  EXPECT_EQ(usual.m_height, 400u);
  EXPECT_EQ(zoom, 1.0);
}

}  // namespace
