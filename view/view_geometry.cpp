// Mapping, scroll range, zoom and the view's initial update.
#include <algorithm>
#include <cmath>

#include <QScrollBar>

#include "input_dlg.h"
#include "message_box.h"
#include "net_draw.h"
#include "texts_view.h"
#include "variables.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

constexpr double kMinScaled = 2;
constexpr double kMaxScaled = 32767;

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

bool CWendrelView::TrySetZoom(double zoom, bool checkLow, bool checkHigh) {
  const QSize doc = m_doc.GetDocSize();
  // Checked in doubles before any conversion, so that no factor, however
  // large or NaN, can overflow the integer size.
  const double w = std::trunc(doc.width() * zoom);
  const double h = std::trunc(doc.height() * zoom);
  if (checkHigh && !(w <= kMaxScaled && h <= kMaxScaled)) return false;
  if (checkLow && !(w >= kMinScaled && h >= kMinScaled)) return false;
  m_doc.SetZoom(zoom);  // the view follows the document's signal
  return true;
}

void CWendrelView::OnZoomIn() {
  TrySetZoom(m_doc.GetZoom() * 1.25, false, true);
}

void CWendrelView::OnZoomOut() {
  TrySetZoom(m_doc.GetZoom() * 0.8, true, false);
}

void CWendrelView::OnZoomFree() {
  CInputDlg dlg(QString::fromUtf8(TEXT_VIEW_ZOOM_CAPTION), QString::fromUtf8(TEXT_VIEW_ZOOM_PROMPT),
                QString::fromStdString(FormatG(m_doc.GetZoom())), this);
  if (RunDialog(dlg) != QDialog::Accepted) return;
  double zoom = 0.0;
  ReadNumberC(dlg.m_text.toStdString(), &zoom);
  if (!TrySetZoom(zoom, true, true))
    ShowDialogWarning(this, QString::fromUtf8(TEXT_VIEW_ZOOM_INVALID));
}
