#include "net_draw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A double truncated toward zero, kept inside the range of a coordinate.
int32_t TruncToCoordinate(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (!(v > lo)) return std::numeric_limits<int32_t>::min();
  if (!(v < hi)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

std::string ToChars(double value, std::chars_format format, int precision) {
  // Wide enough for the largest double in fixed notation.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, result.ptr);
}

// "%s" stops at the first NUL byte.
std::string_view AsCString(const std::string& s) {
  return std::string_view(s.c_str());
}

// A node's label, as drawn beside it.
std::string NodeLabel(const CNetNode& node) {
  std::string text(AsCString(node.m_name));
  if (node.m_kind != NODE_COMMENT) text += "(" + FormatFixed(node.m_prob, 2) + ")";
  return text;
}

// Where a node's label starts: beside a state's circle, at a comment's corner.
CPoint LabelPoint(const CNetNode& node) {
  const int offset = IsStateKind(node.m_kind) ? 15 : 0;
  return {WrapToInt32(int64_t{node.m_pos.x} + offset), node.m_pos.y};
}

std::string ArcLabel(const CNetArc& arc) {
  return arc.m_var.empty() ? FormatFixed(arc.m_prob, 2) : std::string(AsCString(arc.m_var));
}

// At least the length of FormatFixed(value, 2), found without formatting:
// paints ask it of every element to see whether it may show.
size_t FixedLengthBound(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return FormatFixed(value, 2).size();  // large, inf or nan
  // Sign, integer digits (rounding may add one), point and two decimals.
  size_t digits = 1;
  for (auto whole = static_cast<uint64_t>(magnitude) + 1; whole >= 10; whole /= 10) ++digits;
  return 1 + digits + 3;
}

size_t NodeLabelLengthBound(const CNetNode& node) {
  const size_t name = AsCString(node.m_name).size();
  return node.m_kind == NODE_COMMENT ? name : name + 2 + FixedLengthBound(node.m_prob);
}

size_t ArcLabelLengthBound(const CNetArc& arc) {
  return arc.m_var.empty() ? FixedLengthBound(arc.m_prob) : AsCString(arc.m_var).size();
}

// Bounds that hold everything one element draws: no glyph is wider than 16
// units per byte nor taller than 20, and an arrowhead stays within 7 units
// of its line.
struct Extent : CExtent {
  void Add(int64_t l, int64_t t, int64_t r, int64_t b) {
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
  void AddLabel(CPoint p, size_t bytes) {
    Add(p.x, p.y, p.x + 16 * static_cast<int64_t>(bytes) + 1, int64_t(p.y) + 21);
  }
};

bool NodeMayShow(const CNetNode& node, bool showInfo, const CExtent& area) {
  const CRect b = node.GetBounds();
  Extent e{{b.left, b.top, int64_t(b.right) + 1, int64_t(b.bottom) + 1}};
  if (showInfo) e.AddLabel(LabelPoint(node), NodeLabelLengthBound(node));
  return area.Meets(e);
}

bool ArcMayShow(const CNetArc& arc, CPoint from, CPoint to, bool showInfo, const CExtent& area) {
  const int64_t minX = std::min(from.x, to.x), maxX = std::max(from.x, to.x);
  const int64_t minY = std::min(from.y, to.y), maxY = std::max(from.y, to.y);
  // Most arcs of a large network lie wholly to one side of the window: the
  // label starts on the line and runs right and down, so three sides need
  // no label at all.
  if (minX - 7 > area.right || minY - 7 > area.bottom || maxY + 21 < area.top) return false;
  Extent e{{minX - 7, minY - 7, maxX + 8, maxY + 8}};
  if (showInfo) e.AddLabel(ArcLabelPoint(from, to), ArcLabelLengthBound(arc));
  return area.Meets(e);
}

}  // namespace

CExtent DrawingExtent(const NetworkDrawing& drawing) {
  const CNetwork& net = *drawing.m_network;
  if (net.NodeCount() == 0) return {0, 0, 0, 0};
  Extent e{{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
            std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()}};
  for (const NodeEntry& n : net.Nodes()) {
    const CRect b = n.m_node.GetBounds();
    e.Add(b.left, b.top, int64_t(b.right) + 1, int64_t(b.bottom) + 1);
    if (drawing.m_showNodeInfo) e.AddLabel(LabelPoint(n.m_node), NodeLabelLengthBound(n.m_node));
  }
  for (const ArcEntry& a : net.Arcs()) {
    const CPoint from = a.m_from->m_node.m_pos, to = a.m_to->m_node.m_pos;
    e.Add(std::min(from.x, to.x) - 7, std::min(from.y, to.y) - 7,
          int64_t(std::max(from.x, to.x)) + 8, int64_t(std::max(from.y, to.y)) + 8);
    if (drawing.m_showArcInfo) e.AddLabel(ArcLabelPoint(from, to), ArcLabelLengthBound(a.m_arc));
  }
  return e;
}

void PositionsBySlot(const CNetwork& network, std::vector<CPoint>& positions) {
  positions.resize(network.Nodes().SlotLimit());
  for (const NodeEntry& e : network.Nodes()) positions[e.Slot()] = e.m_node.m_pos;
}

std::string ArcLabelText(const CNetArc& arc) {
  return ArcLabel(arc);
}

std::string FormatG(double value) {
  return ToChars(value, std::chars_format::general, 6);
}

std::string FormatFixed(double value, int decimals) {
  return ToChars(value, std::chars_format::fixed, decimals);
}

void CNetNode::Draw(CDrawContext& dc, bool showInfo) const {
  if (IsStateKind(m_kind)) {
    CRect r = GetBounds();
    r = {WrapToInt32(int64_t{r.left} + 2), WrapToInt32(int64_t{r.top} + 2),
         WrapToInt32(int64_t{r.right} - 2), WrapToInt32(int64_t{r.bottom} - 2)};
    if (m_kind == NODE_INITIAL) {
      const DcBrush old = dc.SelectBrush(DcBrush::SolidBrush(0));
      dc.Ellipse(r);
      dc.SelectBrush(old);
    } else {
      dc.Ellipse(r);
    }
  }
  if (!showInfo) return;
  dc.TextOut(LabelPoint(*this), NodeLabel(*this));
}

void CNetNode::DrawSelection(CDrawContext& dc) const {
  const DcBrush old = dc.SelectBrush(DcBrush::HollowBrush());
  dc.Rectangle(GetBounds());
  dc.SelectBrush(old);
}

void CNetArc::Draw(CDrawContext& dc, CPoint from, CPoint to, bool showInfo) const {
  const DcPen old = dc.SelectPen(DcPen::SolidPen(static_cast<uint32_t>(m_color)));
  DrawArrow(dc, from.x, from.y, to.x, to.y, ARROW_LENGTH);
  dc.SelectPen(old);
  if (!showInfo) return;
  dc.TextOut(ArcLabelPoint(from, to), ArcLabel(*this));
}

void DrawArcSelection(CDrawContext& dc, CPoint from, CPoint to) {
  const DcBrush old = dc.SelectBrush(DcBrush::HollowBrush());
  dc.Rectangle(ArcHitBox(from, to));
  dc.SelectBrush(old);
}

void DrawArrow(CDrawContext& dc, int x1, int y1, int x2, int y2, int len) {
  dc.MoveTo({x1, y1});
  dc.LineTo({x2, y2});
  if (len < 1) return;
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length < len) return;
  const double ux = dx * (len / length);
  const double uy = dy * (len / length);
  const double bx = x2 - ux;
  const double by = y2 - uy;
  const double wx = 0.4 * ux;
  const double wy = 0.4 * uy;
  const CPoint head[3] = {
      {x2, y2},
      {TruncToCoordinate(bx - wy), TruncToCoordinate(by + wx)},
      {TruncToCoordinate(bx + wy), TruncToCoordinate(by - wx)},
  };
  const DcBrush old = dc.SelectBrush(DcBrush::SolidBrush(0));
  dc.FillPolygon(head);
  dc.SelectBrush(old);
}

void DrawLine(CDrawContext& dc, CPoint a, CPoint b) {
  dc.MoveTo(a);
  dc.LineTo(b);
}

void DrawFrame(CDrawContext& dc, const CRect& r) {
  dc.MoveTo({r.left, r.top});
  dc.LineTo({r.left, r.bottom});
  dc.LineTo({r.right, r.bottom});
  dc.LineTo({r.right, r.top});
  dc.LineTo({r.left, r.top});
}

void DrawNetwork(CDrawContext& dc, const NetworkDrawing& drawing) {
  const CNetwork& net = *drawing.m_network;
  // Elements that cannot show are skipped; what shows is drawn exactly as
  // without the test, and in the same order.
  CExtent area;
  const bool all = !dc.VisibleArea(&area);
  // Kept from paint to paint, so that a large network's table is not
  // allocated again each time.
  thread_local std::vector<CPoint> position;
  position.resize(net.Nodes().SlotLimit());
  for (const NodeEntry& e : net.Nodes()) {
    position[e.Slot()] = e.m_node.m_pos;
    if (all || NodeMayShow(e.m_node, drawing.m_showNodeInfo, area))
      e.m_node.Draw(dc, drawing.m_showNodeInfo);
  }
  for (const ArcEntry& a : net.Arcs()) {
    const CPoint from = position[a.m_fromSlot];
    const CPoint to = position[a.m_toSlot];
    if (all || ArcMayShow(a.m_arc, from, to, drawing.m_showArcInfo, area))
      a.m_arc.Draw(dc, from, to, drawing.m_showArcInfo);
  }
  const DcPen old = dc.SelectPen(DcPen::SolidPen(SELECTION_GREY));
  if (drawing.m_selNodes)
    for (NodeHandle n : *drawing.m_selNodes) n->m_node.DrawSelection(dc);
  if (drawing.m_selArcs)
    for (ArcHandle a : *drawing.m_selArcs)
      DrawArcSelection(dc, a->m_from->m_node.m_pos, a->m_to->m_node.m_pos);
  dc.SelectPen(old);
}
