// Painting on screen and on paper.
#include <cstdio>
#include <cstdlib>

#include <QPaintEvent>
#include <QPainter>

#include "info_line.h"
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
  // Counting the states walks the whole network: the line is made again
  // only when the document says something it shows has changed.
  if (m_infoLineStale) {
    m_infoLine = QString::fromStdString(
        InfoLine(m_doc.GetNetwork(), m_doc.SelectedNodes(), m_doc.SelectedArcs()));
    m_infoLineStale = false;
  }
  emit messageText(m_infoLine);
}

void CWendrelView::paintEvent(QPaintEvent*) {
  // The viewport erases itself in the window colour before each paint.
  QPainter painter(viewport());
  painter.setTransform(GetMapping().Transform());
  OnDraw(painter, palette().color(QPalette::Base));
  DrawFeedback(painter);
  // For timing the start-up from outside (farm-bench): the process ends
  // as soon as the drawing of an opened file has been painted, without the
  // teardown, which is not part of what a user waits for.
  static const bool quitOnDrawing = qEnvironmentVariableIsSet("WENDREL_BENCH_QUIT_ON_DRAWING");
  if (quitOnDrawing && !m_doc.GetPathName().isEmpty()) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
}

void CWendrelView::PaintForPrinter(QPainter& painter, const QRect& printableArea) {
  painter.save();
  painter.setTransform(PrinterTransform(m_doc.GetDocSize(), printableArea));
  OnDraw(painter, Qt::white);
  painter.restore();
}
