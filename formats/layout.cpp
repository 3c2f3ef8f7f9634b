#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <gvc.h>

#include "graphviz_session.h"
#include "net_draw.h"
#include "text_values.h"

// The layout engines are linked in, so that no plugin configuration of the
// installed Graphviz is needed at run time.
extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
}

namespace {

constexpr int kGap = 12;       // between two nodes' rooms
constexpr int kMargin = 20;    // between the area's edges and the nodes
constexpr int kBlockGap = 60;  // between nodes that had places and a new block
constexpr int kLabelCap = 32;  // longer names may run into a neighbour
constexpr int kCommentCap = 80;
constexpr size_t kLayeredNodes = 300;
constexpr size_t kLayeredArcsPerNode = 3;
constexpr size_t kForceNodes = 2000;
constexpr size_t kForceArcsPerNode = 10;
constexpr double kMaxScaled = 32767;  // the view's largest scaled side
// The drawing's label font: 8 units a byte of code page 932 (16 for a
// full-width character), and a line 17 high; a little more for both, so
// that no two labels touch.
constexpr int kByteWidth = 8;
constexpr int kLabelHeight = 18;
constexpr int kLabelGap = 2;
// Blocks of at most this many nodes and arcs get room for their arcs'
// labels; larger ones would only grow, since their arcs cross anyway.
constexpr size_t kSpreadItems = 3000;
// Blocks of at most this many nodes and arcs may have single nodes moved.
constexpr size_t kNudgeItems = 600;
constexpr int kNudgeRounds = 4;

// The room a node takes around its position: a state's square with its
// label "name(0.00)" on the right, or a comment's text.
struct Room {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

Room NodeRoom(const CNetNode& node) {
  if (node.m_kind == NODE_COMMENT) {
    const int len = std::min(Cp932Length(node.m_name), kCommentCap);
    return {0, 0, 8 * len + 4, 18};
  }
  const int bytes = std::min(Cp932Length(node.m_name), kLabelCap) + 6;
  return {-10, -10, 15 + 8 * bytes, 20};
}

int32_t ToCoordinate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// An arc between two nodes of the block, by their places in it, with the
// width of its label.
struct BlockArc {
  uint32_t from, to;
  int labelWidth;
};

// The width of the label an arc is drawn with.
int ArcLabelWidth(const CNetArc& arc) {
  return kByteWidth * Cp932Length(ArcLabelText(arc)) + 1;
}

// At least that, found without formatting the number (a large chain has
// hundreds of thousands of arcs): a variable's name, or the probability
// with two decimals and room for a sign.
int ArcLabelWidthBound(const CNetArc& arc) {
  if (!arc.m_var.empty()) return kByteWidth * Cp932Length(arc.m_var.c_str()) + 1;
  const double magnitude = std::fabs(arc.m_prob);
  if (!(magnitude < 1e15)) return ArcLabelWidth(arc);
  int digits = 1;  // of the whole part, which rounding may lengthen by one
  for (auto whole = static_cast<uint64_t>(magnitude) + 1; whole >= 10; whole /= 10) ++digits;
  return kByteWidth * (1 + digits + 3) + 1;
}

// A rectangle of the drawing, in 64 bits: a node's room or an arc's label.
struct Box {
  int64_t left, top, right, bottom;
  bool room;
};

// Two rooms that meet weigh more than any number of labels: no label is
// worth states drawn over each other.
constexpr size_t kRoomClash = 1 << 20;

// The pairs of boxes that overlap or come within kLabelGap of each other,
// weighed, counted up to `limit`.
size_t CountOverlaps(std::vector<Box>& boxes, size_t limit) {
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  size_t count = 0;
  for (size_t i = 0; i < boxes.size() && count < limit; ++i)
    for (size_t j = i + 1; j < boxes.size() && boxes[j].left < boxes[i].right + kLabelGap; ++j)
      if (boxes[j].top < boxes[i].bottom + kLabelGap &&
          boxes[i].top < boxes[j].bottom + kLabelGap) {
        count += boxes[i].room && boxes[j].room ? kRoomClash : 1;
        if (count >= limit) break;
      }
  return count;
}

// Where the labels of a block's arcs fall for given node positions, and
// how many of them cover another label or a node's room.
class LabelCover {
 public:
  LabelCover(const std::vector<Room>& rooms, const std::vector<BlockArc>& arcs)
      : m_rooms(rooms), m_arcs(arcs) {}

  size_t Count(const std::vector<int64_t>& x, const std::vector<int64_t>& y, size_t limit) {
    m_boxes.clear();
    const size_t n = m_rooms.size();
    m_at.resize(n);
    for (size_t i = 0; i < n; ++i) {
      m_at[i] = {static_cast<int32_t>(x[i]), static_cast<int32_t>(y[i])};
      const Room& r = m_rooms[i];
      m_boxes.push_back({x[i] + r.left, y[i] + r.top, x[i] + r.right, y[i] + r.bottom, true});
    }
    for (const BlockArc& a : m_arcs) {
      const CPoint p = ArcLabelPoint(m_at[a.from], m_at[a.to]);
      m_boxes.push_back(
          {p.x, p.y, int64_t{p.x} + a.labelWidth, int64_t{p.y} + kLabelHeight, false});
    }
    return CountOverlaps(m_boxes, limit);
  }

 private:
  const std::vector<Room>& m_rooms;
  const std::vector<BlockArc>& m_arcs;
  std::vector<CPoint> m_at;
  std::vector<Box> m_boxes;
};

// Gives the labels of the block's arcs room: a layout that keeps only the
// nodes' rooms apart can put two states so close that the labels of the
// arcs between them fall on each other. First the block is stretched,
// across by one factor and down by another: the stretch of the smallest
// area that leaves no label covered, or the one that leaves the fewest
// (stretching never brings two rooms closer). Labels that still cover
// each other belong to arcs whose label points stretching cannot part (two
// crossing arcs of a parallelogram); in a small block single nodes are then
// moved a little, wherever that leaves fewer labels covered.
void SpreadForLabels(const std::vector<Room>& rooms, const std::vector<BlockArc>& arcs,
                     std::vector<int64_t>& left, std::vector<int64_t>& top) {
  const size_t n = rooms.size();
  if (arcs.empty() || n + arcs.size() > kSpreadItems) return;
  LabelCover cover(rooms, arcs);
  std::vector<int64_t> x0(n), y0(n), x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x0[i] = left[i] - rooms[i].left;
    y0[i] = top[i] - rooms[i].top;
  }
  const auto stretch = [&](double sx, double sy) {
    for (size_t i = 0; i < n; ++i) {
      x[i] = std::llround(static_cast<double>(x0[i]) * sx);
      y[i] = std::llround(static_cast<double>(y0[i]) * sy);
    }
  };
  constexpr double kFactors[] = {1, 1.25, 1.5, 2, 2.5, 3, 4};
  std::vector<std::pair<double, double>> stretches;
  for (const double sx : kFactors)
    for (const double sy : kFactors) stretches.emplace_back(sx, sy);
  std::stable_sort(stretches.begin(), stretches.end(), [](const auto& a, const auto& b) {
    return a.first * a.second < b.first * b.second;
  });
  std::pair<double, double> best{1, 1};
  size_t fewest = std::numeric_limits<size_t>::max();
  for (const auto& [sx, sy] : stretches) {
    stretch(sx, sy);
    const size_t count = cover.Count(x, y, fewest);
    if (count < fewest) {
      fewest = count;
      best = {sx, sy};
    }
    if (fewest == 0) break;
  }
  stretch(best.first, best.second);

  // Single nodes moved by a few steps of a label's height in eight
  // directions, as long as that leaves fewer covered.
  if (fewest > 0 && n + arcs.size() <= kNudgeItems) {
    for (int round = 0; round < kNudgeRounds && fewest > 0; ++round) {
      bool moved = false;
      for (size_t i = 0; i < n && fewest > 0; ++i) {
        const int64_t homeX = x[i], homeY = y[i];
        int64_t bestX = homeX, bestY = homeY;
        for (int step = 1; step <= 3; ++step)
          for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
              if (dx == 0 && dy == 0) continue;
              x[i] = homeX + dx * step * kLabelHeight;
              y[i] = homeY + dy * step * kLabelHeight;
              const size_t count = cover.Count(x, y, fewest);
              if (count < fewest) {
                fewest = count;
                bestX = x[i];
                bestY = y[i];
              }
            }
        x[i] = bestX;
        y[i] = bestY;
        moved |= bestX != homeX || bestY != homeY;
      }
      if (!moved) break;
    }
  }

  int64_t minLeft = std::numeric_limits<int64_t>::max();
  int64_t minTop = minLeft;
  for (size_t i = 0; i < n; ++i) {
    left[i] = x[i] + rooms[i].left;
    top[i] = y[i] + rooms[i].top;
    minLeft = std::min(minLeft, left[i]);
    minTop = std::min(minTop, top[i]);
  }
  for (size_t i = 0; i < n; ++i) {
    left[i] -= minLeft;
    top[i] -= minTop;
  }
}

// Top-left corners of the rooms, from (0, 0), in rows and columns about as
// wide as high.
void GridPlace(const std::vector<Room>& rooms, std::vector<int64_t>& left,
               std::vector<int64_t>& top) {
  int cellW = 1, cellH = 1;
  for (const Room& r : rooms) {
    cellW = std::max(cellW, r.Width() + kGap);
    cellH = std::max(cellH, r.Height() + kGap);
  }
  const size_t n = rooms.size();
  const size_t columns = std::max<size_t>(
      1, static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(n) * cellH / cellW))));
  for (size_t i = 0; i < n; ++i) {
    left[i] = static_cast<int64_t>(i % columns) * cellW;
    top[i] = static_cast<int64_t>(i / columns) * cellH;
  }
}

// The same from Graphviz; false when it could not lay the graph out.
bool GraphvizPlace(const std::vector<Room>& rooms,
                   const std::vector<std::pair<uint32_t, uint32_t>>& edges, LayoutMethod method,
                   std::vector<int64_t>& left, std::vector<int64_t>& top) {
  static const lt_symlist_t kBuiltins[] = {
      {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
      {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
      {nullptr, nullptr}};
  GraphvizSession session;
  GVC_t* gvc = gvContextPlugins(kBuiltins, 0);
  if (!gvc) return false;
  char name[] = "layout";
  Agraph_t* g = agopen(name, Agdirected, nullptr);
  const auto set = [g](int kind, const char* attr, const char* value) {
    return agattr(g, kind, const_cast<char*>(attr), const_cast<char*>(value));
  };
  // Sizes in inches, boxes of exactly that size, no labels to measure.
  Agsym_t* width = set(AGNODE, "width", "0.5");
  Agsym_t* height = set(AGNODE, "height", "0.5");
  set(AGNODE, "fixedsize", "true");
  set(AGNODE, "shape", "box");
  set(AGNODE, "label", "");
  // Only the places are wanted: no edge routes.
  set(AGRAPH, "splines", "false");
  const char* engine = "dot";
  if (method == LayoutMethod::Layered) {
    set(AGRAPH, "nodesep", "0.05");
    set(AGRAPH, "ranksep", "0.3");
    // Fewer passes of crossing reduction and ranking: a chain with many
    // cycles otherwise takes minutes for a few hundred states.
    set(AGRAPH, "mclimit", "0.05");
    set(AGRAPH, "nslimit", "1");
    set(AGRAPH, "nslimit1", "1");
    set(AGRAPH, "searchsize", "10");
  } else {
    engine = "sfdp";
    set(AGRAPH, "overlap", "prism");
  }
  std::vector<Agnode_t*> nodes(rooms.size());
  for (size_t i = 0; i < rooms.size(); ++i) {
    std::string id = "n" + std::to_string(i);
    nodes[i] = agnode(g, id.data(), 1);
    // In the C locale, as Graphviz reads them.
    std::string w = NumberText((rooms[i].Width() + kGap) / 72.0);
    std::string h = NumberText((rooms[i].Height() + kGap) / 72.0);
    agxset(nodes[i], width, w.data());
    agxset(nodes[i], height, h.data());
  }
  for (const auto& [a, b] : edges) agedge(g, nodes[a], nodes[b], nullptr, 1);
  const bool laidOut = gvLayout(gvc, g, engine) == 0;
  if (laidOut) {
    const boxf bb = GD_bb(g);
    for (size_t i = 0; i < rooms.size(); ++i) {
      const pointf c = ND_coord(nodes[i]);
      // Graphviz's y points up.
      left[i] = std::llround(c.x - bb.LL.x - rooms[i].Width() / 2.0);
      top[i] = std::llround(bb.UR.y - c.y - rooms[i].Height() / 2.0);
    }
    gvFreeLayout(gvc, g);
  }
  agclose(g);
  gvFreeContext(gvc);
  return laidOut;
}

// More than kLongest times as long one way as the other.
bool TooLong(const std::vector<Room>& rooms, const std::vector<int64_t>& left,
             const std::vector<int64_t>& top) {
  constexpr int64_t kLongest = 4;
  int64_t right = 0, bottom = 0;
  for (size_t i = 0; i < rooms.size(); ++i) {
    right = std::max(right, left[i] + rooms[i].Width());
    bottom = std::max(bottom, top[i] + rooms[i].Height());
  }
  return right > kLongest * bottom || bottom > kLongest * right;
}

}  // namespace

LayoutMethod ChooseLayoutMethod(size_t nodes, size_t arcs) {
  if (nodes == 0) return LayoutMethod::None;
  if (nodes <= kLayeredNodes && arcs <= kLayeredArcsPerNode * nodes) return LayoutMethod::Layered;
  if (nodes <= kForceNodes && arcs <= kForceArcsPerNode * nodes) return LayoutMethod::ForceDirected;
  return LayoutMethod::Grid;
}

namespace {

LayoutMethod LayOut(CNetwork& network, const std::vector<bool>& positioned, bool choose,
                    LayoutMethod method) {
  // The nodes to place, by node-list position, and where the others are.
  std::vector<NodeEntry*> fresh;
  std::vector<int32_t> freshIndex(positioned.size(), -1);
  int64_t placedBottom = std::numeric_limits<int64_t>::min();
  size_t j = 0;
  for (NodeEntry& e : network.Nodes()) {
    if (j < positioned.size() && positioned[j]) {
      const Room r = NodeRoom(e.m_node);
      placedBottom = std::max(placedBottom, int64_t{e.m_node.m_pos.y} + r.bottom);
    } else {
      freshIndex[j] = static_cast<int32_t>(fresh.size());
      fresh.push_back(&e);
    }
    ++j;
  }
  if (fresh.empty()) return LayoutMethod::None;

  std::vector<Room> rooms;
  rooms.reserve(fresh.size());
  for (const NodeEntry* e : fresh) rooms.push_back(NodeRoom(e->m_node));
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  std::vector<BlockArc> blockArcs;
  if (!choose || method != LayoutMethod::Grid) {
    std::vector<int32_t> indexOfSlot(network.Nodes().SlotLimit(), -1);
    j = 0;
    for (const NodeEntry& e : network.Nodes()) indexOfSlot[e.Slot()] = freshIndex[j++];
    const bool labels = fresh.size() + static_cast<size_t>(network.ArcCount()) <= kSpreadItems;
    for (const ArcEntry& a : network.Arcs()) {
      const int32_t s = indexOfSlot[a.m_fromSlot], t = indexOfSlot[a.m_toSlot];
      if (s < 0 || t < 0 || s == t) continue;
      edges.emplace_back(static_cast<uint32_t>(s), static_cast<uint32_t>(t));
      if (labels)
        blockArcs.push_back(
            {static_cast<uint32_t>(s), static_cast<uint32_t>(t), ArcLabelWidth(a.m_arc)});
    }
  }
  if (choose) method = ChooseLayoutMethod(fresh.size(), edges.size());

  std::vector<int64_t> left(fresh.size()), top(fresh.size());
  if (method == LayoutMethod::None) return method;
  if (method != LayoutMethod::Grid && !GraphvizPlace(rooms, edges, method, left, top))
    method = LayoutMethod::Grid;
  // Ranks make a long path of states one tall column, and a chain that
  // fans out one very wide row; folding it is easier to read and edit.
  if (choose && method == LayoutMethod::Layered && TooLong(rooms, left, top) &&
      GraphvizPlace(rooms, edges, LayoutMethod::ForceDirected, left, top))
    method = LayoutMethod::ForceDirected;
  if (method == LayoutMethod::Grid) GridPlace(rooms, left, top);
  SpreadForLabels(rooms, blockArcs, left, top);

  // The block goes below the nodes that have places, or into the corner.
  const int64_t x0 = kMargin;
  const int64_t y0 = placedBottom == std::numeric_limits<int64_t>::min()
                         ? kMargin
                         : std::max<int64_t>(kMargin, placedBottom + kBlockGap);
  for (size_t i = 0; i < fresh.size(); ++i) {
    CPoint& p = fresh[i]->m_node.m_pos;
    p.x = ToCoordinate(x0 + left[i] - rooms[i].left);
    p.y = ToCoordinate(y0 + top[i] - rooms[i].top);
  }
  return method;
}

}  // namespace

LayoutMethod LayOutNodes(CNetwork& network, const std::vector<bool>& positioned) {
  return LayOut(network, positioned, true, LayoutMethod::None);
}

LayoutMethod LayOutNodes(CNetwork& network, const std::vector<bool>& positioned,
                         LayoutMethod method) {
  return LayOut(network, positioned, false, method);
}

void FitDrawingArea(const CNetwork& network, COptionDlg& settings, double* zoom) {
  int64_t right = 0, bottom = 0;
  for (const NodeEntry& e : network.Nodes()) {
    const Room r = NodeRoom(e.m_node);
    right = std::max(right, int64_t{e.m_node.m_pos.x} + r.right);
    bottom = std::max(bottom, int64_t{e.m_node.m_pos.y} + r.bottom);
  }
  // An arc's label starts on its line and runs right and down.
  for (const ArcEntry& a : network.Arcs()) {
    const CPoint p = ArcLabelPoint(a.m_from->m_node.m_pos, a.m_to->m_node.m_pos);
    right = std::max(right, int64_t{p.x} + ArcLabelWidthBound(a.m_arc));
    bottom = std::max(bottom, int64_t{p.y} + kLabelHeight);
  }
  const auto grow = [](uint32_t& side, int64_t need) {
    need = std::min<int64_t>(need + kMargin, std::numeric_limits<int32_t>::max());
    if (need > side) side = static_cast<uint32_t>(need);
  };
  grow(settings.m_width, right);
  grow(settings.m_height, bottom);
  const double longest = std::max(settings.m_width, settings.m_height);
  if (longest * *zoom > kMaxScaled) {
    double z = kMaxScaled / longest;
    while (longest * z > kMaxScaled) z = std::nextafter(z, 0.0);
    *zoom = z;
  }
}
