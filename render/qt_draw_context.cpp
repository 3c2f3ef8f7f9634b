#include "qt_draw_context.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QGlyphRun>
#include <QPainter>
#include <QPen>

QFont CQtDrawContext::LabelFont() {
  QFont font(QStringLiteral("IPAGothic"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(16);
  font.setKerning(false);
  return font;
}

namespace {

// Built once: making a raw font from a font looks the font up again.
const QRawFont& RawLabelFont() {
  static const QRawFont font = QRawFont::fromFont(CQtDrawContext::LabelFont());
  return font;
}

}  // namespace

CQtDrawContext::CQtDrawContext(QPainter& painter, QColor textBackground)
    : m_painter(painter),
      m_textBackground(textBackground),
      m_font(LabelFont()),
      m_metrics(m_font),
      m_rawFont(RawLabelFont()),
      m_textBackgroundBrush(textBackground) {
  m_textPen = QPen(Qt::black);
  MakePen();
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setFont(m_font);
  const double scale = m_painter.worldTransform().m11();
  if (scale > 0) m_devicePixel = 1.0 / scale;
  m_visible = m_painter.worldTransform().inverted().mapRect(QRectF(m_painter.viewport()));
  if (m_painter.hasClipping()) m_visible &= m_painter.clipBoundingRect();
}

bool CQtDrawContext::VisibleArea(CExtent* area) const {
  // A margin of a unit covers the rounding of the device edges; the bounds
  // are kept inside what 64 bits hold.
  const auto clamp = [](double v) { return static_cast<int64_t>(std::clamp(v, -1e15, 1e15)); };
  *area = {clamp(std::floor(m_visible.left()) - 1), clamp(std::floor(m_visible.top()) - 1),
           clamp(std::ceil(m_visible.right()) + 1), clamp(std::ceil(m_visible.bottom()) + 1)};
  return true;
}

CQtDrawContext::~CQtDrawContext() {
  m_painter.restore();
}

// The painter's pen and brush are set only when they change: a paint
// selects the same pen for thousands of arcs.
void CQtDrawContext::MakePen() {
  if (m_pen.m_style == DcPen::Null) {
    m_qpen = QPen(Qt::NoPen);
  } else {
    m_qpen = QPen(ColorFromRef(m_pen.m_color), 0);  // width 0: cosmetic, one pixel
    m_qpen.setCapStyle(Qt::FlatCap);
  }
}

void CQtDrawContext::ApplyPen() {
  if (m_painterPen == PainterPen::Selected) return;
  m_painter.setPen(m_qpen);
  m_painterPen = PainterPen::Selected;
}

void CQtDrawContext::ApplyBrush() {
  if (m_brushApplied) return;
  if (m_brush.m_style == DcBrush::Hollow)
    m_painter.setBrush(Qt::NoBrush);
  else
    m_painter.setBrush(ColorFromRef(m_brush.m_color));
  m_brushApplied = true;
}

QRectF CQtDrawContext::OutlineRect(const CRect& r) const {
  return QRectF(r.left, r.top, (double(r.right) - r.left) - m_devicePixel,
                (double(r.bottom) - r.top) - m_devicePixel);
}

void CQtDrawContext::MoveTo(CPoint p) {
  m_pos = QPointF(p.x, p.y);
}

void CQtDrawContext::LineTo(CPoint p) {
  const QPointF to(p.x, p.y);
  ApplyPen();
  // A line covers its start and not its end pixel, so that the four sides of
  // an inverted frame meet without cancelling at the corners. The painter
  // leaves out the pixel at the larger coordinate instead: a line that runs
  // up or to the left is moved one device pixel toward its start.
  QPointF from = m_pos;
  QPointF end = to;
  if (from.x() == end.x() && end.y() < from.y()) {
    from.ry() += m_devicePixel;
    end.ry() += m_devicePixel;
  } else if (from.y() == end.y() && end.x() < from.x()) {
    from.rx() += m_devicePixel;
    end.rx() += m_devicePixel;
  }
  m_painter.drawLine(from, end);
  m_pos = to;
}

void CQtDrawContext::Ellipse(const CRect& r) {
  ApplyPen();
  ApplyBrush();
  m_painter.drawEllipse(OutlineRect(r));
}

void CQtDrawContext::Rectangle(const CRect& r) {
  ApplyPen();
  ApplyBrush();
  m_painter.drawRect(OutlineRect(r));
}

void CQtDrawContext::FillPolygon(std::span<const CPoint> points) {
  std::vector<QPointF> polygon;
  polygon.reserve(points.size());
  for (CPoint p : points) polygon.emplace_back(p.x, p.y);
  ApplyBrush();
  if (m_painterPen != PainterPen::None) {
    m_painter.setPen(Qt::NoPen);
    m_painterPen = PainterPen::None;
  }
  m_painter.drawPolygon(polygon.data(), static_cast<int>(polygon.size()));
}

void CQtDrawContext::TextOut(CPoint p, std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (s.isEmpty()) return;
  const QPointF topLeft(p.x, p.y);
  if (m_painterPen != PainterPen::Text) {
    m_painter.setPen(m_textPen);
    m_painterPen = PainterPen::Text;
  }
  if (DrawFixedPitch(topLeft, s)) return;
  m_painter.fillRect(QRectF(topLeft, QSizeF(m_metrics.horizontalAdvance(s), m_metrics.height())),
                     m_textBackgroundBrush);
  m_painter.drawText(QPointF(p.x, p.y + m_metrics.ascent()), s);
}

bool CQtDrawContext::DrawFixedPitch(QPointF topLeft, const QString& s) {
  // Labels are short and many; laying them out glyph by glyph from the
  // font's character map skips the shaper, which costs most of a paint.
  // Text the font cannot show goes the long way, with font fallback.
  if (!m_rawFont.isValid()) return false;
  int count = static_cast<int>(s.size());
  m_glyphs.resize(count);
  if (!m_rawFont.glyphIndexesForChars(s.constData(), count, m_glyphs.data(), &count)) return false;
  m_glyphs.resize(count);
  m_positions.resize(count);
  m_advances.resize(count);
  if (!m_rawFont.advancesForGlyphIndexes(m_glyphs.constData(), m_advances.data(), count))
    return false;
  const double ascent = m_rawFont.ascent();
  double x = 0;
  for (int i = 0; i < count; ++i) {
    if (m_glyphs[i] == 0) return false;
    m_positions[i] = QPointF(x, ascent);
    x += m_advances[i].x();
  }
  m_painter.fillRect(QRectF(topLeft, QSizeF(x, ascent + m_rawFont.descent())),
                     m_textBackgroundBrush);
  QGlyphRun run;
  run.setRawFont(m_rawFont);
  run.setGlyphIndexes(m_glyphs);
  run.setPositions(m_positions);
  m_painter.drawGlyphRun(topLeft, run);
  return true;
}

DcPen CQtDrawContext::SelectPen(const DcPen& pen) {
  const DcPen old = m_pen;
  if (pen == m_pen) return old;
  m_pen = pen;
  MakePen();
  if (m_painterPen == PainterPen::Selected) m_painterPen = PainterPen::Stale;
  return old;
}

DcBrush CQtDrawContext::SelectBrush(const DcBrush& brush) {
  const DcBrush old = m_brush;
  if (brush == m_brush) return old;
  m_brush = brush;
  m_brushApplied = false;
  return old;
}

RasterOp CQtDrawContext::SetRop2(RasterOp op) {
  const RasterOp old = m_rop;
  m_rop = op;
  m_painter.setCompositionMode(op == RasterOp::Not ? QPainter::RasterOp_NotDestination
                                                   : QPainter::CompositionMode_SourceOver);
  return old;
}
