#include "net_draw.h"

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

}  // namespace

std::string FormatG(double value) {
  return ToChars(value, std::chars_format::general, 6);
}

std::string FormatFixed(double value, int decimals) {
  return ToChars(value, std::chars_format::fixed, decimals);
}

void CNetNode::Draw(CDrawContext& dc, bool showInfo) const {
  int offset = 0;
  if (m_kind < NODE_COMMENT) {
    CRect r = GetBounds();
    r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    if (m_kind == NODE_INITIAL) {
      const DcBrush old = dc.SelectBrush(DcBrush::SolidBrush(0));
      dc.Ellipse(r);
      dc.SelectBrush(old);
    } else {
      dc.Ellipse(r);
    }
    offset = 15;
  }
  if (!showInfo) return;
  std::string text(AsCString(m_name));
  if (m_kind != NODE_COMMENT) text += "(" + FormatFixed(m_prob, 2) + ")";
  dc.TextOut({m_pos.x + offset, m_pos.y}, text);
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
  dc.TextOut(ArcLabelPoint(from, to),
             m_var.empty() ? FormatFixed(m_prob, 2) : std::string(AsCString(m_var)));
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
  for (const NodeEntry& e : net.Nodes()) e.m_node.Draw(dc, drawing.m_showNodeInfo);
  for (const ArcEntry& a : net.Arcs())
    a.m_arc.Draw(dc, a.m_from->m_node.m_pos, a.m_to->m_node.m_pos, drawing.m_showArcInfo);
  const DcPen old = dc.SelectPen(DcPen::SolidPen(SELECTION_GREY));
  if (drawing.m_selNodes)
    for (NodeHandle n : *drawing.m_selNodes) n->m_node.DrawSelection(dc);
  if (drawing.m_selArcs)
    for (ArcHandle a : *drawing.m_selArcs)
      DrawArcSelection(dc, a->m_from->m_node.m_pos, a->m_to->m_node.m_pos);
  dc.SelectPen(old);
}

std::string InfoLine(const CNetwork& network, const std::set<NodeHandle>& selNodes,
                     const std::set<ArcHandle>& selArcs) {
  if (selNodes.size() == 1) {
    const CNetNode& node = (*selNodes.begin())->m_node;
    if (node.m_kind == NODE_COMMENT) return {};
    return "状態 " + std::string(AsCString(node.m_name)) + " の 定常確率 " + FormatG(node.m_prob) +
           "  時間 " + (node.m_time >= 0 ? FormatG(node.m_time) : std::string("--"));
  }
  if (selArcs.size() == 1) {
    const CNetArc& arc = (*selArcs.begin())->m_arc;
    std::string text = "遷移確率 " + FormatG(arc.m_prob);
    if (!arc.m_var.empty()) text += " (" + std::string(AsCString(arc.m_var)) + ")";
    return text;
  }
  return "状態数 " + std::to_string(network.CountStates()) + "  遷移数 " +
         std::to_string(network.ArcCount());
}
