#pragma once

#include <QColor>

#include "net_draw.h"

class QImage;
class QPainter;

// Everything one paint of a network shows.
struct NetworkScene {
  NetworkDrawing m_drawing;
  const QImage* m_background = nullptr;  // null or a null image: none
  QColor m_textBackground = Qt::white;
};

// Background picture (one logical unit per pixel, from the origin), nodes,
// arcs and selection marks, on a painter already mapped to logical units.
void PaintNetwork(QPainter& painter, const NetworkScene& scene);
