// Painting on screen and on paper.
#include <QPaintEvent>
#include <QPainter>

#include "net_draw.h"
#include "network_painter.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnDraw(QPainter& painter, const QColor& textBackground) {
  NetworkScene scene;
  scene.m_drawing.m_network = &m_doc.GetNetwork();
  scene.m_drawing.m_showNodeInfo = m_doc.m_settings.m_showNodeInfo != 0;
  scene.m_drawing.m_showArcInfo = m_doc.m_settings.m_showArcInfo != 0;
  scene.m_drawing.m_selNodes = &m_doc.m_selNodes;
  scene.m_drawing.m_selArcs = &m_doc.m_selArcs;
  scene.m_background = &m_doc.m_background;
  scene.m_textBackground = textBackground;
  PaintNetwork(painter, scene);
  emit messageText(
      QString::fromStdString(InfoLine(m_doc.GetNetwork(), m_doc.m_selNodes, m_doc.m_selArcs)));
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
