#include "wendrel_view.h"

#include "wendrel_doc.h"

CWendrelView::CWendrelView(CWendrelDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc) {}

void CWendrelView::OnInitialUpdate() {
  m_doc.LoadBackground();
  viewport()->update();
}

bool CWendrelView::OnCommand(int) {
  return false;
}

bool CWendrelView::OnUpdateCommand(int, CCmdUI&) {
  return false;
}
