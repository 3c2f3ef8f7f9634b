/*
 * Draws a grid of optional values as coloured cells with axis labels, a colour scale and a cross,
 * and turns mouse positions back into point numbers. SetData stores the data, finds the finite
 * bounds and then builds an image with one pixel per point, which painting only stretches.
 * CellArea is the one source of the cells' rectangle, so drawing, hit testing and CellCentre
 * agree. A point's number is its column times the row count plus its row, with rows counted from
 * the bottom.
 */
#include "study_heat_map.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "analysis_table_model.h"

namespace {

constexpr int kMargin = 6;
constexpr int kScaleWidth = 16;
constexpr int kScaleRoom = 90;   // the scale and its labels
constexpr int kBottomRoom = 40;  // the x-axis' labels and name
constexpr int kLeftRoom = 70;    // the y-axis' labels and name

QString Number(double v) {
  return FormatNumber(v);
}

// Dark blue through teal and green to yellow: readable on white and in grey.
QColor Ramp(double t) {
  static constexpr int kStops[][3] = {
      {48, 18, 120}, {33, 102, 172}, {31, 158, 137}, {109, 205, 89}, {253, 231, 37}};
  t = std::clamp(t, 0.0, 1.0) * 4.0;
  // The cap at 3 keeps i + 1 inside the table when t was 1: t is then 4.0, i is 3 and f is 1,
  // which gives the last stop. For 0.6, t becomes 2.4, so i is 2, f is 0.4 and the red part is 31
  // + 0.4 * 78, rounded to 62.
  const int i = std::min(static_cast<int>(t), 3);
  const double f = t - i;
  const auto mix = [&](int c) {
    return static_cast<int>(std::lround(kStops[i][c] + f * (kStops[i + 1][c] - kStops[i][c])));
  };
  return QColor(mix(0), mix(1), mix(2));
}

}  // namespace

CStudyHeatMap::CStudyHeatMap(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(240, 160);
}

void CStudyHeatMap::SetData(QString xName, QString yName, std::vector<double> xs,
                            std::vector<double> ys, std::vector<std::optional<double>> values,
                            std::optional<QPointF> current) {
  m_xName = std::move(xName);
  m_yName = std::move(yName);
  m_xs = std::move(xs);
  m_ys = std::move(ys);
  m_values = std::move(values);
  m_current = current;
  m_lowest = std::numeric_limits<double>::infinity();
  m_highest = -std::numeric_limits<double>::infinity();
  for (const std::optional<double>& v : m_values)
    if (v && std::isfinite(*v)) {
      m_lowest = std::min(m_lowest, *v);
      m_highest = std::max(m_highest, *v);
    }
  // Without one finite value the bounds are still inverted from their start values; 0 to 1 then
  // gives the scale something to label.
  if (!(m_lowest <= m_highest)) m_lowest = 0.0, m_highest = 1.0;
  // The bounds must be settled first, because the image takes its colours from them.
  MakeImage();
  update();
}

void CStudyHeatMap::Clear() {
  SetData({}, {}, {}, {}, {}, std::nullopt);
}

QColor CStudyHeatMap::ColourOf(double value) const {
  const double span = m_highest - m_lowest;
  // When all values are equal the span is 0; the middle colour avoids dividing by it.
  return Ramp(span > 0 ? (value - m_lowest) / span : 0.5);
}

void CStudyHeatMap::MakeImage() {
  m_image = QImage();
  if (m_xs.empty() || m_ys.empty()) return;
  const int w = static_cast<int>(m_xs.size());
  const int h = static_cast<int>(m_ys.size());
  m_image = QImage(w, h, QImage::Format_RGB32);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      // Each column's h values lie together, so column 1, row 2 of a grid 3 high is value 5. There
      // must be w * h values.
      const std::optional<double>& v = m_values[static_cast<size_t>(i) * h + j];
      const QColor c = v && std::isfinite(*v) ? ColourOf(*v) : NoValueColour();
      // Image rows run downwards, so j = 0, the first y value, goes into the bottom row.
      m_image.setPixel(i, h - 1 - j, c.rgb());
    }
}

QRect CStudyHeatMap::CellArea(QRect area) const {
  // The floor of 10 pixels keeps the divisions by width and height in PointAt valid in a tiny
  // widget. At 480 by 320 the cells take 320 by 274 pixels, starting at (70, 6).
  return QRect(area.left() + kLeftRoom, area.top() + kMargin,
               std::max(area.width() - kLeftRoom - kScaleRoom, 10),
               std::max(area.height() - kBottomRoom - kMargin, 10));
}

void CStudyHeatMap::Paint(QPainter& painter, QRect area) const {
  painter.fillRect(area, Qt::white);
  if (m_image.isNull()) return;
  const QRect cells = CellArea(area);
  painter.drawImage(cells, m_image);
  painter.setPen(Qt::black);
  painter.drawRect(cells.adjusted(0, 0, -1, -1));
  const QFontMetrics fm = painter.fontMetrics();
  // The ends of each axis and its name.
  painter.drawText(QRect(cells.left() - 40, cells.bottom() + 2, 80, fm.height()), Qt::AlignCenter,
                   Number(m_xs.front()));
  painter.drawText(QRect(cells.right() - 40, cells.bottom() + 2, 80, fm.height()), Qt::AlignCenter,
                   Number(m_xs.back()));
  painter.drawText(
      QRect(cells.left(), cells.bottom() + 2 + fm.height(), cells.width(), fm.height()),
      Qt::AlignCenter, m_xName);
  painter.drawText(QRect(area.left(), cells.bottom() - fm.height(), kLeftRoom - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Number(m_ys.front()));
  painter.drawText(QRect(area.left(), cells.top(), kLeftRoom - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Number(m_ys.back()));
  painter.drawText(
      QRect(area.left(), cells.center().y() - fm.height() / 2, kLeftRoom - 4, fm.height()),
      Qt::AlignRight | Qt::AlignVCenter, m_yName);
  // The colour scale: highest at the top.
  const QRect scale(cells.right() + 12, cells.top(), kScaleWidth, cells.height());
  for (int y = 0; y < scale.height(); ++y) {
    const double t = scale.height() > 1 ? 1.0 - static_cast<double>(y) / (scale.height() - 1) : 0.5;
    painter.setPen(Ramp(t));
    painter.drawLine(scale.left(), scale.top() + y, scale.right(), scale.top() + y);
  }
  painter.setPen(Qt::black);
  painter.drawRect(scale.adjusted(0, 0, -1, -1));
  painter.drawText(
      QRect(scale.right() + 4, scale.top(), kScaleRoom - kScaleWidth - 16, fm.height()),
      Qt::AlignLeft | Qt::AlignVCenter, Number(m_highest));
  painter.drawText(QRect(scale.right() + 4, scale.bottom() - fm.height(),
                         kScaleRoom - kScaleWidth - 16, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, Number(m_lowest));
  // The current values: a cross where they lie, when within the ranges.
  if (m_current) {
    const auto place = [](double v, const std::vector<double>& axis, double from, double to) {
      const double lo = axis.front(), hi = axis.back();
      // One value, or equal ends, leaves no span to divide by, so the cross goes to the middle.
      if (axis.size() < 2 || hi == lo) return (from + to) / 2;
      // Cells are centred on their values: the ends lie half a cell inside.
      const double half = (to - from) / (2.0 * static_cast<double>(axis.size()));
      return from + half + (v - lo) / (hi - lo) * (to - from - 2 * half);
    };
    // A range may run from high to low, so its ends are sorted before the test.
    const double x0 = std::min(m_xs.front(), m_xs.back()), x1 = std::max(m_xs.front(), m_xs.back());
    const double y0 = std::min(m_ys.front(), m_ys.back()), y1 = std::max(m_ys.front(), m_ys.back());
    if (m_current->x() >= x0 && m_current->x() <= x1 && m_current->y() >= y0 &&
        m_current->y() <= y1) {
      const double px = place(m_current->x(), m_xs, cells.left(), cells.right() + 1);
      // The bottom edge is passed as the start, which makes half negative too and so moves the
      // first y value up into its cell.
      const double py = place(m_current->y(), m_ys, cells.bottom() + 1, cells.top());
      // The wide white stroke goes first and leaves an edge round the black one, so the cross
      // shows on dark and bright cells alike.
      for (const auto& [colour, width] : {std::pair{Qt::white, 4.0}, std::pair{Qt::black, 2.0}}) {
        painter.setPen(QPen(colour, width));
        painter.drawLine(QPointF(px - 7, py), QPointF(px + 7, py));
        painter.drawLine(QPointF(px, py - 7), QPointF(px, py + 7));
      }
    }
  }
}

void CStudyHeatMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

int64_t CStudyHeatMap::PointAt(QPoint pos) const {
  if (m_image.isNull()) return -1;
  const QRect cells = CellArea(rect());
  if (!cells.contains(pos)) return -1;
  const int w = static_cast<int>(m_xs.size()), h = static_cast<int>(m_ys.size());
  const int i = std::clamp((pos.x() - cells.left()) * w / cells.width(), 0, w - 1);
  const int row = std::clamp((pos.y() - cells.top()) * h / cells.height(), 0, h - 1);
  // Rows count from the top on screen but from the bottom in the data: with h = 3, column 1 and
  // the top row give 3 + 2 = 5.
  return static_cast<int64_t>(i) * h + (h - 1 - row);
}

// Undoes PointAt: with h = 3, point 5 is column 1 in the top row, and the added half cell leads to
// its middle. Data must be set, since h is a divisor.
QPoint CStudyHeatMap::CellCentre(int64_t point) const {
  const QRect cells = CellArea(rect());
  const int64_t h = static_cast<int64_t>(m_ys.size());
  const double i = static_cast<double>(point / h), row = static_cast<double>(h - 1 - point % h);
  return QPoint(cells.left() + static_cast<int>((i + 0.5) * cells.width() / m_xs.size()),
                cells.top() + static_cast<int>((row + 0.5) * cells.height() / h));
}

void CStudyHeatMap::mouseMoveEvent(QMouseEvent* event) {
  const int64_t point = PointAt(event->position().toPoint());
  if (point < 0) {
    QToolTip::hideText();
    return;
  }
  const size_t h = m_ys.size();
  const std::optional<double>& v = m_values[static_cast<size_t>(point)];
  // One call of arg with all five texts fills the places in a single pass, so a % in a variable's
  // name is not taken for a place.
  const QString text =
      QStringLiteral("%1 = %2\n%3 = %4\n%5")
          .arg(m_xName, Number(m_xs[static_cast<size_t>(point) / h]), m_yName,
               Number(m_ys[static_cast<size_t>(point) % h]), v ? Number(*v) : QStringLiteral("-"));
  QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void CStudyHeatMap::mouseDoubleClickEvent(QMouseEvent* event) {
  const int64_t point = PointAt(event->position().toPoint());
  if (point >= 0) emit pointDoubleClicked(point);
}
