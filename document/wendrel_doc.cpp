#include "wendrel_doc.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QFileInfo>

#include "file_access.h"
#include "propagate.h"
#include "texts_doc.h"

CWendrelDoc::CWendrelDoc() {
  m_history.emplace_back();
  m_current = m_history.begin();
}

void CWendrelDoc::PushSnapshot(int limit) {
  m_history.erase(std::next(m_current), m_history.end());
  m_history.insert(m_current, CNetwork(*m_current));
  const size_t keep = static_cast<size_t>(std::max(limit, 0)) + 1;
  while (m_history.size() > keep) m_history.pop_front();
}

void CWendrelDoc::AfterEdit() {
  Recalculate();
  SetModifiedFlag(true);
  UpdateAllViews();
}

void CWendrelDoc::Recalculate() {
  Propagate(GetNetwork(), m_settings.m_iterations);
}

void CWendrelDoc::BindVariables() {
  ::BindVariables(GetNetwork(), m_settings.m_variables);
}

void CWendrelDoc::ResetHistory() {
  m_history.clear();
  m_history.emplace_back();
  m_current = m_history.begin();
  m_selNodes.clear();
  m_selArcs.clear();
}

void CWendrelDoc::DeleteContents() {
  m_settings.Reset();
  m_zoom = 1.0;
  m_windowRect = CRect();
  m_fileVersion = WENDREL_VERSION;
  ResetHistory();
  if (m_host) m_host->InitialUpdateFrame();
}

bool CWendrelDoc::LoadBackground() {
  m_background = QImage();
  if (m_settings.m_bitmapPath.empty()) return false;
  // The path comes from the file: the picture is read so that no file can
  // block the program, and a failure shows nothing.
  QString ignored;
  return ReadPicture(QString::fromStdString(m_settings.m_bitmapPath), &m_background, &ignored);
}

void CWendrelDoc::OnEditUndo() {
  if (!CanUndo()) return;
  --m_current;
  SetModifiedFlag(true);
  m_selNodes.clear();
  m_selArcs.clear();
  UpdateAllViews();
}

void CWendrelDoc::OnEditRedo() {
  if (!CanRedo()) return;
  ++m_current;
  SetModifiedFlag(true);
  m_selNodes.clear();
  m_selArcs.clear();
  UpdateAllViews();
}

QSize CWendrelDoc::GetDocSize() const {
  return QSize(static_cast<int>(m_settings.m_width), static_cast<int>(m_settings.m_height));
}

namespace {

// Truncates toward zero; the zoom comes unchecked from the file, so a product
// beyond int (or not a number) must not reach the conversion.
int TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

QSize CWendrelDoc::GetScaledSize() const {
  return QSize(TruncateToInt(m_settings.m_width * m_zoom),
               TruncateToInt(m_settings.m_height * m_zoom));
}

void CWendrelDoc::OnNewDocument() {
  DeleteContents();
  m_pathName.clear();
  SetModifiedFlag(false);
  if (m_host) m_host->InitialUpdateFrame();
}

QString CWendrelDoc::GetTitle() const {
  return m_pathName.isEmpty() ? QString::fromUtf8(TEXT_DOC_UNTITLED)
                              : QFileInfo(m_pathName).fileName();
}

bool CWendrelDoc::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_UNDO:
      OnEditUndo();
      return true;
    case ID_EDIT_REDO:
      OnEditRedo();
      return true;
    default:
      return false;
  }
}

bool CWendrelDoc::OnUpdateCommand(int id, CCmdUI& ui) {
  switch (id) {
    case ID_EDIT_UNDO:
      OnUpdateEditUndo(ui);
      return true;
    case ID_EDIT_REDO:
      OnUpdateEditRedo(ui);
      return true;
    default:
      return false;
  }
}

void CWendrelDoc::UpdateAllViews() {
  if (m_host) m_host->UpdateAllViews();
}
