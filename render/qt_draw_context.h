#pragma once

#include "color_ref.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRawFont>

#include "draw_context.h"

class QPainter;

// The drawing context over a QPainter whose transform maps logical units to
// the device. Pens stay one device pixel wide at every scale; labels use a
// fixed-pitch font 16 logical units high whose one-byte characters advance 8
// units and two-byte characters 16, so a comment's box fits its text on
// screen, on paper and in pictures alike.
class CQtDrawContext : public CDrawContext {
 public:
  CQtDrawContext(QPainter& painter, QColor textBackground);
  ~CQtDrawContext() override;

  void MoveTo(CPoint p) override;
  void LineTo(CPoint p) override;
  void Ellipse(const CRect& r) override;
  void Rectangle(const CRect& r) override;
  void FillPolygon(std::span<const CPoint> points) override;
  void TextOut(CPoint p, std::string_view text) override;
  DcPen SelectPen(const DcPen& pen) override;
  DcBrush SelectBrush(const DcBrush& brush) override;
  RasterOp SetRop2(RasterOp op) override;
  bool VisibleArea(CExtent* area) const override;

  // The label font: pixel size in logical units, never points, so that the
  // printer's resolution does not enlarge it.
  static QFont LabelFont();

 private:
  void MakePen();
  void ApplyPen();
  void ApplyBrush();
  // Right and bottom edges of an outline one device pixel inside, as the
  // outline of (l, t, r, b) covers pixels l to r − 1.
  QRectF OutlineRect(const CRect& r) const;
  bool DrawFixedPitch(QPointF topLeft, const QString& s);

  QPainter& m_painter;
  QColor m_textBackground;
  QFont m_font;
  QFontMetricsF m_metrics;
  QRawFont m_rawFont;
  QList<quint32> m_glyphs;
  QList<QPointF> m_positions;
  QList<QPointF> m_advances;
  QBrush m_textBackgroundBrush;
  QPen m_textPen;
  QPen m_qpen;  // the painter's form of m_pen
  // Which pen the painter holds now.
  enum class PainterPen { Stale, Selected, Text, None };
  PainterPen m_painterPen = PainterPen::Stale;
  QRectF m_visible;            // the device in logical units
  double m_devicePixel = 1.0;  // one device pixel in logical units
  QPointF m_pos;
  DcPen m_pen;
  DcBrush m_brush;
  RasterOp m_rop = RasterOp::Copy;
  bool m_brushApplied = false;
};

