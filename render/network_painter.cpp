#include "network_painter.h"

#include <QImage>
#include <QPainter>

#include "qt_draw_context.h"

void PaintNetwork(QPainter& painter, const NetworkScene& scene) {
  if (scene.m_background && !scene.m_background->isNull()) {
    const QImage& image = *scene.m_background;
    painter.save();
    // Stretched pixel by pixel, as a plain copy through the mapping does.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(0, 0, image.width(), image.height()), image);
    painter.restore();
  }
  CQtDrawContext dc(painter, scene.m_textBackground);
  DrawNetwork(dc, scene.m_drawing);
}
