#include "option_settings.h"

#include "archive.h"

void COptionDlg::Reset() {
  m_bitmapPath.clear();
  m_height = 400;
  m_width = 600;
  m_showArcInfo = 1;
  m_showNodeInfo = 1;
  m_variablesText.clear();
  m_iterations = 1000;
  m_defaultProb = "0.1";
}

void COptionDlg::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_bitmapPath << m_height << m_width << m_variablesText << m_defaultProb << m_showArcInfo
       << m_showNodeInfo;
  } else {
    ar >> m_bitmapPath >> m_height >> m_width >> m_variablesText >> m_defaultProb >>
        m_showArcInfo >> m_showNodeInfo;
  }
}

bool COptionDlg::ParseVariables() {
  return ::ParseVariables(m_variablesText, m_variables);
}
