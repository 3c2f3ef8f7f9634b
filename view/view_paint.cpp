// Painting on screen and on paper.
#include <QPaintEvent>
#include <QPainter>

#include "net_draw.h"
#include "network_painter.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnDraw(QPainter& painter, const QColor& textBackground) {
  NetworkScene scene;
  scene.m_drawing = m_doc.Drawing();
  scene.m_background = &m_doc.Background();
  scene.m_textBackground = textBackground;
  PaintNetwork(painter, scene);
  emit messageText(
      QString::fromStdString(InfoLine(m_doc.GetNetwork(), m_doc.SelectedNodes(), m_doc.SelectedArcs())));
}

void CWendrelView::paintEvent(QPaintEvent*) {
  // The viewport erases itself in the window colour before each paint.
  QPainter painter(viewport());
  painter.setTransform(GetMapping().Transform());
  OnDraw(painter, palette().color(QPalette::Base));
  DrawFeedback(painter);
}

void CWendrelView::PaintForPrinter(QPainter& painter, const QRect& printableArea) {
  painter.save();
  painter.setTransform(PrinterTransform(m_doc.GetDocSize(), printableArea));
  OnDraw(painter, Qt::white);
  painter.restore();
}
