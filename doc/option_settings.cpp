#include "option_settings.h"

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

bool COptionDlg::ParseVariables() {
  return ::ParseVariables(m_variablesText, m_variables);
}
