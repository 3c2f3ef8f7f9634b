#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>

#include "geometry.h"
#include "option_settings.h"

class CWendrelDoc;

// What a save of the document writes, copied so that another thread can
// make the file's bytes while the document goes on changing. Copying the
// records takes a fraction of the time that writing them takes (the names
// are converted to code page 932 on the way out), so the window does the
// copy and a worker the rest.
//
// The copy is kept compact (the texts of all records in one buffer) and a
// snapshot can be filled again: its memory, once touched, costs no page
// faults the next time, which on a large network are most of the cost.
class CSaveSnapshot {
 public:
  // Copies what a save writes now, on the document's thread, in place of
  // what the snapshot held. As a save does, it reads the main window's
  // rectangle into the document.
  void Fill(CWendrelDoc& doc);

  // Makes room for a network of this size and touches it, so that a Fill
  // that follows on another thread finds the memory ready. Any thread.
  void Prepare(size_t nodes, size_t arcs);

  // The bytes that SaveToBuffer gave when the copy was made. Any thread.
  QByteArray Bytes() const;

  int NodeCount() const { return static_cast<int>(m_nodes.size()); }
  int ArcCount() const { return static_cast<int>(m_arcs.size()); }

 private:
  struct Node {
    int32_t kind;
    CPoint pos;
    uint32_t nameEnd;  // in m_texts
  };
  struct Arc {
    double prob;
    int32_t color;
    int32_t from;  // list positions of the ends
    int32_t to;
    uint32_t varEnd;  // in m_texts
  };

  double m_zoom = 1.0;
  CRect m_windowRect;
  COptionDlg m_settings;
  std::vector<Node> m_nodes;
  std::vector<Arc> m_arcs;
  // The names, then the variable names, one after another.
  std::string m_texts;
  // Storage slot -> list position, for the arcs' ends.
  std::vector<int32_t> m_position;
};
