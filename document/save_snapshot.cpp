#include "save_snapshot.h"

#include "archive.h"
#include "file_version.h"
#include "net_records.h"
#include "wendrel_doc.h"

CSaveSnapshot CSaveSnapshot::Take(CWendrelDoc& doc) {
  CSaveSnapshot s;
  if (doc.Host()) doc.SetWindowRect(doc.Host()->GetMainWindowRect());
  s.m_windowRect = doc.WindowRect();
  s.m_zoom = doc.GetZoom();
  s.m_settings = doc.Settings();
  // The variable map is never saved; a large one need not be copied.
  s.m_settings.m_variables.clear();
  CNetwork& net = doc.GetNetwork();
  // The arcs name their ends by list position, as the file does.
  net.NumberNodes();
  s.m_nodes.reserve(static_cast<size_t>(net.NodeCount()));
  for (const NodeEntry& e : net.Nodes()) s.m_nodes.push_back(e.m_node);
  s.m_arcs.reserve(static_cast<size_t>(net.ArcCount()));
  for (const ArcEntry& a : net.Arcs()) s.m_arcs.push_back({a.m_arc, a.m_from->m_index, a.m_to->m_index});
  return s;
}

QByteArray CSaveSnapshot::Bytes() const {
  // The same fields in the same order as the document's Serialize and
  // WriteNetwork, through the same record writers.
  CArchive ar;
  CRect r = m_windowRect;
  ar << static_cast<int32_t>(WENDREL_VERSION) << m_zoom;
  ar << r.left << r.top << r.right << r.bottom;
  COptionDlg settings = m_settings;
  settings.Serialize(ar);
  ar << static_cast<int32_t>(m_nodes.size());
  for (const CNetNode& n : m_nodes) WriteNode(ar, n);
  ar << static_cast<int32_t>(m_arcs.size());
  for (const Arc& a : m_arcs) {
    WriteArc(ar, a.arc);
    ar << a.from << a.to;
  }
  return ar.Buffer();
}
