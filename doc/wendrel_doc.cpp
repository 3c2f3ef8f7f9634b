#include "wendrel_doc.h"

#include <QFileInfo>

#include "command_ids.h"
#include "propagate.h"

CWendrelDoc::CWendrelDoc() {
  m_history.emplace_back();
  m_current = m_history.begin();
}

void CWendrelDoc::PushSnapshot(int limit) {
  m_history.erase(std::next(m_current), m_history.end());
  m_history.insert(m_current, CNetwork(*m_current));
  while (m_history.size() > static_cast<size_t>(limit) + 1) m_history.pop_front();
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
  ResetHistory();
  if (m_host) m_host->InitialUpdateFrame();
}

bool CWendrelDoc::LoadBackground() {
  m_background = QImage();
  if (m_settings.m_bitmapPath.empty()) return false;
  QImage image(QString::fromStdString(m_settings.m_bitmapPath));
  if (image.isNull()) return false;
  m_background = std::move(image);
  return true;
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

QSize CWendrelDoc::GetScaledSize() const {
  return QSize(static_cast<int>(m_settings.m_width * m_zoom),
               static_cast<int>(m_settings.m_height * m_zoom));
}

void CWendrelDoc::OnNewDocument() {
  DeleteContents();
  m_pathName.clear();
  SetModifiedFlag(false);
}

QString CWendrelDoc::GetTitle() const {
  return m_pathName.isEmpty() ? QStringLiteral("無題") : QFileInfo(m_pathName).fileName();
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
      ui.enabled = CanUndo();
      return true;
    case ID_EDIT_REDO:
      ui.enabled = CanRedo();
      return true;
    default:
      return false;
  }
}

void CWendrelDoc::UpdateAllViews() {
  if (m_host) m_host->UpdateAllViews();
}
