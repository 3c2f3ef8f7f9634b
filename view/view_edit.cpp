// Editing commands that need no dialog: Select all.
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnEditSelectAll() {
  m_doc.SelectAll();
}
