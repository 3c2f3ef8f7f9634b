#include "save_snapshot.h"

#include <algorithm>

#include "archive.h"
#include "net_records.h"
#include "network_file.h"
#include "network.h"
#include "wendrel_doc.h"

void CSaveSnapshot::Fill(CWendrelDoc& doc) {
  if (doc.Host()) doc.SetWindowRect(doc.Host()->GetMainWindowRect());
  m_windowRect = doc.WindowRect();
  m_zoom = doc.GetZoom();
  m_settings = doc.Settings();
  // The variable map is never saved.
  m_settings.m_variables.clear();

  const CNetwork& net = doc.GetNetwork();
  m_nodes.clear();
  m_arcs.clear();
  m_texts.clear();
  m_nodes.reserve(static_cast<size_t>(net.NodeCount()));
  m_arcs.reserve(static_cast<size_t>(net.ArcCount()));
  // The arcs name their ends by list position, as the file does. Each arc
  // keeps its ends' storage slots: a table from slot to position, small
  // enough to stay in the cache, saves a visit to every end node.
  int32_t index = 0;
  for (const NodeEntry& e : net.Nodes()) {
    if (e.Slot() >= m_position.size())
      m_position.resize(std::max<size_t>(e.Slot() + 1, m_position.size() * 2));
    m_position[e.Slot()] = index++;
    const CNetNode& n = e.m_node;
    m_texts += n.m_name;
    m_nodes.push_back({n.m_kind, n.m_pos, static_cast<uint32_t>(m_texts.size())});
  }
  for (const ArcEntry& e : net.Arcs()) {
    const CNetArc& a = e.m_arc;
    m_texts += a.m_var;
    m_arcs.push_back({a.m_prob, a.m_color, m_position[e.m_fromSlot], m_position[e.m_toSlot],
                      static_cast<uint32_t>(m_texts.size())});
  }
}

void CSaveSnapshot::Prepare(size_t nodes, size_t arcs) {
  // Room for short names and a variable on some arcs; a longer text grows
  // the buffer as usual.
  const size_t texts = nodes * 16 + arcs * 2;
  // Resizing writes every element; the pages stay with the vectors after
  // the clear.
  if (m_nodes.capacity() < nodes) {
    m_nodes.resize(nodes);
    m_nodes.clear();
  }
  if (m_arcs.capacity() < arcs) {
    m_arcs.resize(arcs);
    m_arcs.clear();
  }
  if (m_texts.capacity() < texts) {
    m_texts.resize(texts);
    m_texts.clear();
  }
  if (m_position.size() < nodes) m_position.resize(nodes);
}

QByteArray CSaveSnapshot::Bytes() const {
  // The head and the records through the writers a save uses; the network
  // part follows WriteNetwork field for field.
  CArchive ar;
  COptionDlg settings = m_settings;  // its Serialize is not const
  WriteDocumentHead(ar, m_zoom, m_windowRect, settings);
  size_t text = 0;
  ar << static_cast<int32_t>(m_nodes.size());
  CNetNode node;
  for (const Node& n : m_nodes) {
    node.m_kind = n.kind;
    node.m_pos = n.pos;
    node.m_name.assign(m_texts, text, n.nameEnd - text);
    text = n.nameEnd;
    WriteNode(ar, node);
  }
  ar << static_cast<int32_t>(m_arcs.size());
  CNetArc arc;
  for (const Arc& a : m_arcs) {
    arc.m_prob = a.prob;
    arc.m_color = a.color;
    arc.m_var.assign(m_texts, text, a.varEnd - text);
    text = a.varEnd;
    WriteArc(ar, arc);
    ar << a.from << a.to;
  }
  return ar.Buffer();
}
