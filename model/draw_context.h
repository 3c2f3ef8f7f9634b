#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "geometry.h"

// A pen is always cosmetic: one device pixel wide whatever the scale.
// Colours are 0x00BBGGRR.
struct DcPen {
  enum Style { Solid, Null };
  Style m_style = Solid;
  uint32_t m_color = 0;
  static DcPen SolidPen(uint32_t color) { return {Solid, color}; }
  friend bool operator==(const DcPen&, const DcPen&) = default;
};

struct DcBrush {
  enum Style { Solid, Hollow };
  Style m_style = Solid;
  uint32_t m_color = 0xFFFFFF;
  static DcBrush SolidBrush(uint32_t color) { return {Solid, color}; }
  static DcBrush HollowBrush() { return {Hollow, 0}; }
  friend bool operator==(const DcBrush&, const DcBrush&) = default;
};

// How drawn pixels combine with what is there: a plain copy, or inversion of
// the destination (drawing the same shape twice restores the picture).
enum class RasterOp { Copy, Not };

// The drawing surface the records draw themselves on, in logical units. It
// starts with a black solid pen, a white solid brush, the copy operation and
// the current position at (0, 0). Implemented over QPainter for screen, paper
// and pictures, and by a recorder in tests.
// A rectangle in logical units that may reach past the coordinate range.
struct CExtent {
  int64_t left, top, right, bottom;
  bool Meets(const CExtent& o) const {
    return o.right >= left && o.left <= right && o.bottom >= top && o.top <= bottom;
  }
};

class CDrawContext {
 public:
  virtual ~CDrawContext() = default;

  virtual void MoveTo(CPoint p) = 0;
  // A line from the current position to p in the current pen; p becomes the
  // current position.
  virtual void LineTo(CPoint p) = 0;
  // Outline in the current pen, filled with the current brush, inside r
  // (right and bottom edges excluded).
  virtual void Ellipse(const CRect& r) = 0;
  virtual void Rectangle(const CRect& r) = 0;
  // Fills the closed polygon with the current brush; no outline. The current
  // position is left alone.
  virtual void FillPolygon(std::span<const CPoint> points) = 0;
  // Text (UTF-8) with its top-left corner at p, on an opaque background.
  virtual void TextOut(CPoint p, std::string_view text) = 0;

  // Each returns what was selected before, for the caller to restore.
  virtual DcPen SelectPen(const DcPen& pen) = 0;
  virtual DcBrush SelectBrush(const DcBrush& brush) = 0;
  virtual RasterOp SetRop2(RasterOp op) = 0;

  // The part of the logical plane that can be seen, margins included, so
  // that a caller may skip what lies wholly outside it; false when the
  // context cannot tell (everything may show).
  virtual bool VisibleArea(CExtent* area) const {
    (void)area;
    return false;
  }
};
