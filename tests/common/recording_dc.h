#pragma once

// A drawing context that draws nothing and records every shape, with the pen
// and brush it is drawn in, as a line of text: geometry is checked exactly,
// without pixels.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw_context.h"

inline std::string Hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c);
  return buf;
}

inline std::string PenText(const DcPen& p) {
  return p.m_style == DcPen::Null ? "null" : Hex(p.m_color);
}

inline std::string BrushText(const DcBrush& b) {
  return b.m_style == DcBrush::Hollow ? "hollow" : Hex(b.m_color);
}

inline std::string RectText(const CRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Records every shape with the pen and brush it is drawn in.
class RecordingDc : public CDrawContext {
 public:
  std::vector<std::string> calls;

  void MoveTo(CPoint p) override { calls.push_back("move " + Pt(p)); }
  void LineTo(CPoint p) override { calls.push_back("line " + Pt(p) + " pen " + PenText(m_pen)); }
  void Ellipse(const CRect& r) override {
    calls.push_back("ellipse " + RectText(r) + " pen " + PenText(m_pen) + " brush " +
                    BrushText(m_brush));
  }
  void Rectangle(const CRect& r) override {
    calls.push_back("rect " + RectText(r) + " pen " + PenText(m_pen) + " brush " +
                    BrushText(m_brush));
  }
  void FillPolygon(std::span<const CPoint> points) override {
    std::string s = "fill";
    for (CPoint p : points) s += " " + Pt(p);
    calls.push_back(s + " brush " + BrushText(m_brush));
  }
  void TextOut(CPoint p, std::string_view text) override {
    calls.push_back("text " + Pt(p) + " " + std::string(text));
  }
  DcPen SelectPen(const DcPen& pen) override { return std::exchange(m_pen, pen); }
  DcBrush SelectBrush(const DcBrush& brush) override { return std::exchange(m_brush, brush); }
  RasterOp SetRop2(RasterOp op) override { return std::exchange(m_rop, op); }

  DcPen m_pen;
  DcBrush m_brush;
  RasterOp m_rop = RasterOp::Copy;

 private:
  static std::string Pt(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};
