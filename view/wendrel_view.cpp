#include "wendrel_view.h"

#include <QDialog>

#include "command_ids.h"
#include "help_file.h"
#include "wendrel_doc.h"

CWendrelView::CWendrelView(CWendrelDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Everything drawn comes from the document: repaint when it says so.
  for (auto signal : {&CWendrelDoc::structureChanged, &CWendrelDoc::valuesChanged,
                      &CWendrelDoc::positionsChanged, &CWendrelDoc::selectionChanged,
                      &CWendrelDoc::resultsChanged})
    connect(&m_doc, signal, this, &CWendrelView::Repaint);
  for (auto signal : {&CWendrelDoc::settingsChanged, &CWendrelDoc::zoomChanged})
    connect(&m_doc, signal, this, [this] {
      ApplyScrollSizes();
      Repaint();
    });
  connect(&m_doc, &CWendrelDoc::documentReset, this, &CWendrelView::OnInitialUpdate);
  for (auto signal : {&CWendrelDoc::structureChanged, &CWendrelDoc::valuesChanged,
                      &CWendrelDoc::selectionChanged, &CWendrelDoc::resultsChanged,
                      &CWendrelDoc::documentReset})
    connect(&m_doc, signal, this, [this] { m_infoLineStale = true; });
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

bool CWendrelView::IsHeldDuringDrag(int id) {
  switch (id) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_OPTIONS:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ZOOM_FREE:
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
      return true;
    default:
      return id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST;
  }
}

bool CWendrelView::OnCommand(int id) {
  if (IsDragging()) {
    if (IsHeldDuringDrag(id)) return true;  // taken and dropped
    // Quitting ends the drag first and then goes its way.
    if (id == ID_APP_EXIT) EndDrag();
  }
  if (OnModeCommand(id)) return true;
  switch (id) {
    case ID_EDIT_SELECT_ALL:
      OnEditSelectAll();
      return true;
    case ID_OPTIONS:
      OnOptions();
      return true;
    case ID_HELP_FILE:
      OpenHelpFile();
      return true;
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
  if (IsDragging() && IsHeldDuringDrag(id)) {
    ui.enabled = false;
    return true;
  }
  if (OnUpdateModeCommand(id, ui)) return true;
  switch (id) {
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ZOOM_FREE:
    case ID_EDIT_SELECT_ALL:
    case ID_OPTIONS:
    case ID_HELP_FILE:
      ui.enabled = true;
      return true;
    default:
      return false;
  }
}
