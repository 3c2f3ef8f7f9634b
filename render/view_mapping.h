#pragma once

#include <cstdint>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTransform>

#include "geometry.h"

// The screen mapping: device = logical × scale − scroll, one scale on both
// axes, the smaller of scaled width / width and scaled height / height. The
// scale is kept as an exact fraction so that the inverse is exact.
class CViewMapping {
 public:
  CViewMapping() = default;
  static CViewMapping ForScreen(QSize docSize, QSize scaledSize, QPoint scroll);

  double Scale() const { return static_cast<double>(m_num) / static_cast<double>(m_den); }
  QTransform Transform() const;

  // The logical unit whose cell holds the centre of device pixel `device`.
  CPoint DeviceToLogical(QPoint device) const;
  // The first device pixel whose centre lies in the cell of `logical`; at a
  // scale of one or more, DeviceToLogical gives `logical` back.
  QPoint LogicalToDevice(CPoint logical) const;

 private:
  int64_t m_num = 1;
  int64_t m_den = 1;
  QPoint m_scroll;
};

// The printer mapping: the whole drawing area scaled, the same on both axes,
// to the largest size that fits `printable`, at its top-left corner.
QTransform PrinterTransform(QSize docSize, const QRect& printable);
