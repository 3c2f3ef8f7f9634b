// Mapping, scroll range, zoom and the view's initial update.
#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QScrollBar>

#include "input_dlg.h"
#include "message_box.h"
#include "net_draw.h"
#include "texts_view.h"
#include "ui_text.h"
#include "variables.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"
#include "zoom_limits.h"

namespace {

void SetAxis(QScrollBar* bar, int total, int visible) {
  const int page = total / 10;
  bar->setRange(0, std::max(0, total - visible));
  bar->setPageStep(page);
  bar->setSingleStep(page / 10);
}

}  // namespace

CViewMapping CWendrelView::GetMapping() const {
  return CViewMapping::ForScreen(
      m_doc.GetDocSize(), m_doc.GetScaledSize(),
      QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

std::optional<CPoint> CWendrelView::PointerPosition() const {
  const QPoint global = QCursor::pos();
  // Over the drawing means the drawing is what the pointer shows: not a
  // menu or another window in front of it.
  const QWidget* under = QApplication::widgetAt(global);
  if (under != viewport() || !viewport()->rect().contains(viewport()->mapFromGlobal(global)))
    return std::nullopt;
  return DeviceToLogical(viewport()->mapFromGlobal(global));
}

CPoint CWendrelView::VisibleTopLeft() const {
  return DeviceToLogical(QPoint(0, 0));
}

void CWendrelView::ApplyScrollSizes() {
  const QSize total = m_doc.GetScaledSize();
  const QSize visible = viewport()->size();
  SetAxis(horizontalScrollBar(), total.width(), visible.width());
  SetAxis(verticalScrollBar(), total.height(), visible.height());
}

void CWendrelView::OnInitialUpdate() {
  // The network the drag held handles into is gone: forget the drag
  // without finishing it.
  m_drag = Drag::None;
  m_arcSource = m_arcTarget = {};
  SetMode(ModeSelect);
  m_doc.LoadBackground();
  ApplyScrollSizes();
  Repaint();
}

void CWendrelView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ApplyScrollSizes();
}

void CWendrelView::scrollContentsBy(int, int) {
  Repaint();
}

bool CWendrelView::TrySetZoom(double zoom, ZoomLimit limit) {
  const COptionDlg& s = m_doc.Settings();
  if (!WithinZoomLimits(ScaleDocSize(s.m_width, s.m_height, zoom), limit)) return false;
  m_doc.SetZoom(zoom);  // the view follows the document's signal
  return true;
}

void CWendrelView::OnZoomIn() {
  TrySetZoom(m_doc.GetZoom() * 1.25, ZoomLimit::Upper);
}

void CWendrelView::OnZoomOut() {
  TrySetZoom(m_doc.GetZoom() * 0.8, ZoomLimit::Lower);
}

void CWendrelView::OnZoomFree() {
  CInputDlg dlg(Text(TEXT_VIEW_ZOOM_CAPTION), Text(TEXT_VIEW_ZOOM_PROMPT),
                QString::fromStdString(FormatG(m_doc.GetZoom())), this);
  if (RunDialog(dlg) != QDialog::Accepted) return;
  double zoom = 0.0;
  ReadNumberC(dlg.m_text.toStdString(), &zoom);
  if (!TrySetZoom(zoom, ZoomLimit::Both))
    ShowDialogWarning(this, Text(TEXT_VIEW_ZOOM_INVALID));
}
