// Editing commands that need no dialog: Cut, Select all.
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnEditCut() {
  if (!m_doc.m_selNodes.empty()) {
    m_doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
    // Each removal takes the node's arcs with it; an arc between two
    // selected nodes goes with the first of them.
    for (NodeHandle n : m_doc.m_selNodes) m_doc.GetNetwork().RemoveNode(n);
    m_doc.m_selNodes.clear();
    m_doc.AfterEdit();
    Repaint();
  } else if (!m_doc.m_selArcs.empty()) {
    m_doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
    for (ArcHandle a : m_doc.m_selArcs) m_doc.GetNetwork().RemoveArc(a);
    m_doc.m_selArcs.clear();
    m_doc.AfterEdit();
    Repaint();
  }
}

void CWendrelView::OnEditSelectAll() {
  m_doc.m_selNodes.clear();
  m_doc.m_selArcs.clear();
  for (NodeEntry& e : m_doc.GetNetwork().Nodes()) m_doc.m_selNodes.insert(NodeHandle(&e));
  Repaint();
}
