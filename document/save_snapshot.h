#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>

#include "geometry.h"
#include "network.h"
#include "option_settings.h"

class CWendrelDoc;

// What a save of the document writes, copied so that another thread can
// make the file's bytes while the document goes on changing. Copying the
// records takes a fraction of the time that writing them takes (the names
// are converted to code page 932 on the way out), so the window does the
// copy and a worker the rest.
class CSaveSnapshot {
 public:
  // Copies what a save writes now, on the document's thread. As a save
  // does, it reads the main window's rectangle into the document and
  // numbers the nodes.
  static CSaveSnapshot Take(CWendrelDoc& doc);

  // The bytes that SaveToBuffer gave when the copy was taken. Any thread.
  QByteArray Bytes() const;

  int NodeCount() const { return static_cast<int>(m_nodes.size()); }
  int ArcCount() const { return static_cast<int>(m_arcs.size()); }

 private:
  struct Arc {
    CNetArc arc;
    int32_t from = 0;
    int32_t to = 0;
  };

  double m_zoom = 1.0;
  CRect m_windowRect;
  COptionDlg m_settings;
  std::vector<CNetNode> m_nodes;
  std::vector<Arc> m_arcs;
};
