#pragma once

#include <cstdint>
#include <string>

#include "variables.h"

class CArchive;

// The document's settings record. The options dialog window edits one of
// these in place; the document owns it for its whole life.
class COptionDlg {
 public:
  COptionDlg() { Reset(); }

  // Every member back to its reset value, except the variable map.
  void Reset();
  // The saved members, in file order.
  void Serialize(CArchive& ar);
  // Rebuilds m_variables from m_variablesText; false for an invalid text.
  bool ParseVariables();

  std::string m_bitmapPath;  // UTF-8 path of a background picture
  uint32_t m_height = 400;
  uint32_t m_width = 600;
  int32_t m_showArcInfo = 1;
  int32_t m_showNodeInfo = 1;
  std::string m_variablesText;
  int32_t m_iterations = 1000;  // not saved: 1000 after every open
  std::string m_defaultProb = "0.1";
  VariableMap m_variables;  // never saved, never reset
};
