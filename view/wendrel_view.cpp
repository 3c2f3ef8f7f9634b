#include "wendrel_view.h"

#include <QDialog>

#include "command_ids.h"
#include "wendrel_doc.h"

CWendrelView::CWendrelView(CWendrelDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

CWendrelView::~CWendrelView() = default;

void CWendrelView::SetDialogRunner(DialogRunner runner) {
  m_runDialog = std::move(runner);
}

int CWendrelView::RunDialog(QDialog& dialog) {
  return m_runDialog ? m_runDialog(dialog) : dialog.exec();
}

void CWendrelView::Repaint() {
  viewport()->update();
}

bool CWendrelView::OnCommand(int id) {
  switch (id) {
    case ID_ZOOM_IN:
      OnZoomIn();
      return true;
    case ID_ZOOM_OUT:
      OnZoomOut();
      return true;
    case ID_ZOOM_FREE:
      OnZoomFree();
      return true;
    default:
      return false;
  }
}

bool CWendrelView::OnUpdateCommand(int id, CCmdUI& ui) {
  switch (id) {
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ZOOM_FREE:
      ui.enabled = true;
      return true;
    default:
      return false;
  }
}
