// Editing commands that need no dialog: Cut, Select all.
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnEditCut() {
  m_doc.DeleteSelection();
}

void CWendrelView::OnEditSelectAll() {
  m_doc.SelectAll();
}
