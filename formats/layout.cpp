#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <gvc.h>

#include "graphviz_session.h"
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
  if (!choose || method != LayoutMethod::Grid) {
    std::vector<int32_t> indexOfSlot(network.Nodes().SlotLimit(), -1);
    j = 0;
    for (const NodeEntry& e : network.Nodes()) indexOfSlot[e.Slot()] = freshIndex[j++];
    for (const ArcEntry& a : network.Arcs()) {
      const int32_t s = indexOfSlot[a.m_fromSlot], t = indexOfSlot[a.m_toSlot];
      if (s >= 0 && t >= 0 && s != t)
        edges.emplace_back(static_cast<uint32_t>(s), static_cast<uint32_t>(t));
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
