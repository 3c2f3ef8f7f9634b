#include "net_records.h"

#include <algorithm>
#include <vector>

#include "archive.h"
#include "network_builder.h"

namespace {

// The fewest bytes a record can take: three int32 and an empty name; a
// double, an empty variable name, the colour and the two ends.
constexpr size_t kMinNodeBytes = 4 + 4 + 4 + 1;
constexpr size_t kMinArcBytes = 8 + 1 + 4 + 4 + 4;

}  // namespace

void WriteNode(CArchive& ar, const CNetNode& node) {
  ar << node.m_kind << node.m_pos.x << node.m_pos.y << node.m_name;
}

void ReadNode(CArchive& ar, CNetNode& node) {
  ar >> node.m_kind >> node.m_pos.x >> node.m_pos.y >> node.m_name;
}

void WriteArc(CArchive& ar, const CNetArc& arc) {
  ar << arc.m_prob << arc.m_var << arc.m_color;
}

void ReadArc(CArchive& ar, CNetArc& arc) {
  ar >> arc.m_prob >> arc.m_var >> arc.m_color;
}

void WriteNetwork(CArchive& ar, CNetwork& net) {
  ar << static_cast<int32_t>(net.NodeCount());
  int32_t index = 0;
  for (NodeEntry& e : net.Nodes()) {
    WriteNode(ar, e.m_node);
    e.m_index = index++;
  }
  ar << static_cast<int32_t>(net.ArcCount());
  for (const ArcEntry& a : net.Arcs()) {
    WriteArc(ar, a.m_arc);
    ar << a.m_from->m_index << a.m_to->m_index;
  }
}

void ReadNetwork(CArchive& ar, CNetwork& net, std::atomic<size_t>* progress) {
  const int32_t nodeCount = ar.ReadInt32();
  ar.CheckCount(nodeCount, kMinNodeBytes);
  const size_t nodes = static_cast<size_t>(std::max(nodeCount, 0));
  // The arc count is checked before the builder sizes anything by it.
  CNetworkBuilder builder(net, nodes, 0);
  for (int32_t i = 0; i < nodeCount; ++i) {
    CNetNode node;
    ReadNode(ar, node);
    builder.AddNode(node);
    if (progress && (i & 4095) == 0) progress->store(ar.Position(), std::memory_order_relaxed);
  }
  const int32_t arcCount = ar.ReadInt32();
  ar.CheckCount(arcCount, kMinArcBytes);
  builder.ReserveArcs(static_cast<size_t>(std::max(arcCount, 0)));
  CNetArc arc;
  for (int32_t i = 0; i < arcCount; ++i) {
    ReadArc(ar, arc);
    const int32_t from = ar.ReadInt32();
    const int32_t to = ar.ReadInt32();
    if (from < 0 || from >= nodeCount || to < 0 || to >= nodeCount)
      throw CArchiveException(CArchiveException::badFormat);
    builder.AddArc(arc, static_cast<uint32_t>(from), static_cast<uint32_t>(to));
    if (progress && (i & 4095) == 0) progress->store(ar.Position(), std::memory_order_relaxed);
  }
  builder.Finish();
}
