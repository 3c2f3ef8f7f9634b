#include "network_picture.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "network_painter.h"

namespace {

constexpr int kMargin = 4;

// The smallest rectangle holding every pixel that is not white.
QRect InkBounds(const QImage& image) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] | 0xff000000u) == white) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QImage PaintNetworkPicture(const NetworkDrawing& drawing) {
  if (!drawing.m_network || drawing.m_network->NodeCount() == 0) return {};
  const CExtent e = DrawingExtent(drawing);
  const double width = double(e.right - e.left), height = double(e.bottom - e.top);
  const double scale = std::min(1.0, kMaxPictureSide / std::max({width, height, 1.0}));
  const QSize size(static_cast<int>(std::ceil(width * scale)) + 2 * kMargin,
                   static_cast<int>(std::ceil(height * scale)) + 2 * kMargin);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QTransform t;
    t.translate(kMargin, kMargin);
    t.scale(scale, scale);
    // Past 2^53 a double no longer holds every integer; extents are far
    // below that.
    t.translate(-double(e.left), -double(e.top));
    painter.setTransform(t);
    NetworkScene scene;
    scene.m_drawing = drawing;
    PaintNetwork(painter, scene);
  }
  // The extent gives labels room for their widest glyphs; most are
  // narrower.
  const QRect ink = InkBounds(image);
  if (ink.isEmpty()) return image;
  return image.copy(ink.adjusted(-kMargin, -kMargin, kMargin, kMargin) & image.rect());
}
