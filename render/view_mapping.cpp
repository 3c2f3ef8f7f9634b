/*
 * Converts between drawing units and device pixels for the screen, and builds the transform for
 * paper. ForScreen fixes the scale as a fraction and keeps the scroll beside it. Transform hands
 * both out as doubles, while the two point conversions work from the same fraction in 64-bit
 * integers, so they never round through floating point.
 */
#include "view_mapping.h"

#include <algorithm>

namespace {

// C++ division truncates toward zero, so an inexact quotient of mixed signs is lowered by one: −7
// / 2 gives −3, then −4.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

}  // namespace

CViewMapping CViewMapping::ForScreen(QSize docSize, QSize scaledSize, QPoint scroll) {
  CViewMapping m;
  m.m_scroll = scroll;
  const bool useX = docSize.width() > 0;
  const bool useY = docSize.height() > 0;
  int64_t num = 0;
  int64_t den = 0;
  if (useX && useY) {
    // The smaller of the two ratios, compared without rounding.
    const int64_t wx = scaledSize.width(), dx = docSize.width();
    const int64_t wy = scaledSize.height(), dy = docSize.height();
    // Cross-multiplied form of wx / dx <= wy / dy; both divisors are positive here, so the order
    // holds.
    if (wx * dy <= wy * dx) {
      num = wx;
      den = dx;
    } else {
      num = wy;
      den = dy;
    }
  } else if (useX) {
    num = scaledSize.width();
    den = docSize.width();
  } else if (useY) {
    num = scaledSize.height();
    den = docSize.height();
  }
  // A drawing area without extent on screen has no scale to speak of; one to
  // one keeps the mapping invertible.
  if (num > 0 && den > 0) {
    m.m_num = num;
    m.m_den = den;
  }
  return m;
}

QTransform CViewMapping::Transform() const {
  const double s = Scale();
  return QTransform(s, 0, 0, s, -m_scroll.x(), -m_scroll.y());
}

CPoint CViewMapping::DeviceToLogical(QPoint device) const {
  // floor((d + scroll + 1/2) / scale), in integers.
  auto axis = [this](int d, int scroll) {
    // Both sides are doubled to keep the half whole. At scale 2 without scroll, pixel 3 gives
    // floor(7 / 4) = 1.
    return static_cast<int32_t>(
        FloorDiv((2 * (static_cast<int64_t>(d) + scroll) + 1) * m_den, 2 * m_num));
  };
  return {axis(device.x(), m_scroll.x()), axis(device.y(), m_scroll.y())};
}

QPoint CViewMapping::LogicalToDevice(CPoint logical) const {
  // ceil(l × scale − scroll − 1/2), in integers.
  auto axis = [this](int32_t l, int scroll) {
    // At scale 2 without scroll, unit 1 gives ceil(3 / 2) = 2, and DeviceToLogical(2) returns
    // floor(5 / 4) = 1.
    return static_cast<int>(CeilDiv(
        2 * static_cast<int64_t>(l) * m_num - (2 * static_cast<int64_t>(scroll) + 1) * m_den,
        2 * m_den));
  };
  return {axis(logical.x, m_scroll.x()), axis(logical.y, m_scroll.y())};
}

QTransform PrinterTransform(QSize docSize, const QRect& printable) {
  const double sx = docSize.width() > 0 ? double(printable.width()) / docSize.width() : 0.0;
  const double sy = docSize.height() > 0 ? double(printable.height()) / docSize.height() : 0.0;
  double s = 1.0;
  // A side without extent leaves its ratio at 0; the other ratio then decides, and with neither
  // the scale stays 1.
  if (sx > 0 && sy > 0)
    s = std::min(sx, sy);
  else if (sx > 0 || sy > 0)
    s = std::max(sx, sy);
  return QTransform(s, 0, 0, s, printable.left(), printable.top());
}
