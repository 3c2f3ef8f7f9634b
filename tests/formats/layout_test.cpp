// States laid out where they had no place: apart, labels included, and
// inside the drawing area.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats_fixtures.h"
#include "layout.h"
#include "net_draw.h"
#include "propagate.h"
#include "recording_dc.h"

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

// The texts of a drawing with the room each takes, and the states' circles,
// from the drawing calls: the label font gives 8 units to a byte of code
// page 932 and lines 17 high.
struct DrawnBoxes {
  std::vector<std::pair<CRect, std::string>> texts;
  std::vector<CRect> circles;
};
DrawnBoxes Drawn(const CNetwork& net) {
  RecordingDc dc;
  NetworkDrawing drawing;
  drawing.m_network = &net;
  DrawNetwork(dc, drawing);
  DrawnBoxes drawn;
  for (const std::string& call : dc.calls) {
    int a, b, c, d, used = 0;
    if (std::sscanf(call.c_str(), "text %d,%d %n", &a, &b, &used) == 2 && used > 0) {
      const std::string text = call.substr(static_cast<size_t>(used));
      drawn.texts.push_back({{a, b, a + 8 * Cp932Length(text), b + 17}, text});
    } else if (std::sscanf(call.c_str(), "ellipse %d,%d,%d,%d", &a, &b, &c, &d) == 4) {
      drawn.circles.push_back({a, b, c, d});
    }
  }
  return drawn;
}

// Two texts that cover each other or a state's circle, or "".
std::string FirstCovered(const DrawnBoxes& drawn) {
  for (size_t i = 0; i < drawn.texts.size(); ++i) {
    const auto& [box, text] = drawn.texts[i];
    for (size_t j = i + 1; j < drawn.texts.size(); ++j)
      if (Overlap(box, drawn.texts[j].first)) return text + " and " + drawn.texts[j].second;
    for (const CRect& circle : drawn.circles)
      if (Overlap(box, circle))
        return text + " and the circle at " + std::to_string(circle.left + 10) + "," +
               std::to_string(circle.top + 10);
  }
  return {};
}

TEST(Layout, SmallChainsLeaveRoomForTheLabelsOfTheirArcs) {
  // Gambler's ruin: each state one up with 0.4 and one down with 0.6, both
  // ends absorbing; the two labels between neighbours fall on each other
  // when the states are as close as their own rooms allow.
  std::vector<NodeSpec> ruinStates;
  std::vector<ArcSpec> ruinArcs;
  for (int i = 0; i <= 6; ++i) ruinStates.push_back({NODE_STATE, std::to_string(i), {}});
  for (int i = 1; i < 6; ++i) {
    ruinArcs.push_back({i, i + 1, 0.4});
    ruinArcs.push_back({i, i - 1, 0.6});
  }
  std::vector<ArcSpec> complete;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j) complete.push_back({i, j, 0.25});
  const struct {
    const char* what;
    CNetwork net;
  } chains[] = {
      {"gambler's ruin", Build(ruinStates, ruinArcs)},
      {"three states both ways",
       Build({{NODE_INITIAL, "a", {}}, {NODE_STATE, "b", {}}, {NODE_STATE, "c", {}}},
             {{0, 1, 0.5}, {1, 0, 0.25}, {1, 2, 0.5}, {2, 1, 1}, {0, 2, 0.5}, {2, 0, 0}})},
      {"four states, every arc", Build({{NODE_STATE, "p", {}},
                                        {NODE_STATE, "q", {}},
                                        {NODE_STATE, "r", {}},
                                        {NODE_STATE, "s", {}}},
                                       complete)},
      {"named arcs", Build({{NODE_STATE, "up", {}}, {NODE_STATE, "down", {}}},
                           {{0, 1, 0.5, "rise"}, {1, 0, 0.5, "fall"}})},
  };
  for (const auto& c : chains) {
    for (const LayoutMethod method :
         {LayoutMethod::Layered, LayoutMethod::ForceDirected, LayoutMethod::Grid}) {
      SCOPED_TRACE(std::string(c.what) + ", method " + std::to_string(static_cast<int>(method)));
      CNetwork net(c.net);
      LayOutNodes(net, std::vector<bool>(static_cast<size_t>(net.NodeCount()), false), method);
      Propagate(net, 5);
      const DrawnBoxes drawn = Drawn(net);
      EXPECT_EQ(FirstCovered(drawn), "");
      // The drawing area holds every label.
      COptionDlg settings;
      double zoom = 1.0;
      FitDrawingArea(net, settings, &zoom);
      for (const auto& [box, text] : drawn.texts)
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= int64_t{settings.m_width} &&
                    box.bottom <= int64_t{settings.m_height})
            << text;
    }
  }
}

}  // namespace
