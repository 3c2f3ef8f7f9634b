#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arc_index.h"
#include "entry_handle.h"
#include "entry_list.h"
#include "geometry.h"
#include "large_buffer.h"

class CDrawContext;  // the abstract drawing context the records draw through
struct FlowTables;

// Node kinds as stored. Values read from a file are kept unchecked; every rule
// tests a kind exactly as it is written (== 2, < 2, == 1).
enum : int32_t { NODE_STATE = 0, NODE_INITIAL = 1, NODE_COMMENT = 2 };

struct CNetNode {
  int32_t m_kind = NODE_STATE;
  double m_prob = -1.0;  // result of the last propagation; -1 until the first
  double m_time = -1.0;  // negative: no mean time to show
  CPoint m_pos;          // a state's centre; a comment's top-left corner
  std::string m_name;    // UTF-8; the comment's text for a comment

  CRect GetBounds() const;
  // Draws the circle (or nothing, for a comment) and, if asked, the label.
  void Draw(CDrawContext& dc, bool showInfo) const;
  // Outlines GetBounds() with the pen the caller selected.
  void DrawSelection(CDrawContext& dc) const;
};

struct CNetArc {
  double m_prob = 0.0;
  std::string m_var;    // variable supplying m_prob; empty for a plain number
  int32_t m_color = 0;  // 0x00BBGGRR

  // Draws the arrow from `from` to `to` and, if asked, the label.
  void Draw(CDrawContext& dc, CPoint from, CPoint to, bool showInfo) const;
};

struct NodeEntry : ListLinks<NodeEntry> {
  int32_t m_index = -1;  // position as of the last NumberNodes
  CNetNode m_node;
  ArcIndex m_in;   // source -> arc ending here
  ArcIndex m_out;  // target -> arc starting here
};

struct ArcEntry : ListLinks<ArcEntry> {
  CNetArc m_arc;
  NodeHandle m_from;
  NodeHandle m_to;
  // Slot() of the two nodes, so that passes over the arcs need not visit
  // the node entries.
  uint32_t m_fromSlot = 0;
  uint32_t m_toSlot = 0;
};

// One whole network: nodes and arcs in creation order, each node indexing its
// incoming and outgoing arcs. A value: copies are deep and independent.
class CNetwork {
 public:
  using NodeList = EntryList<NodeEntry>;
  using ArcList = EntryList<ArcEntry>;

  CNetwork();
  // A copy starts without the propagation tables of the source.
  CNetwork(const CNetwork& src);
  CNetwork& operator=(const CNetwork& src);
  CNetwork(CNetwork&&) noexcept;
  CNetwork& operator=(CNetwork&&) noexcept;
  ~CNetwork();

  NodeHandle AddNode(const CNetNode& node);
  // Refused (false) when an arc from `from` to `to` exists; the returned
  // handle must then not be used. Both handles must belong to this network.
  std::pair<ArcHandle, bool> AddArc(const CNetArc& arc, NodeHandle from, NodeHandle to);
  ArcHandle FindArc(NodeHandle from, NodeHandle to) const;
  void RemoveArc(ArcHandle arc);
  void RemoveNode(NodeHandle node);
  void Clear();
  int CountStates() const;
  void NumberNodes();

  NodeList& Nodes() { return m_nodes; }
  const NodeList& Nodes() const { return m_nodes; }
  ArcList& Arcs() { return m_arcs; }
  const ArcList& Arcs() const { return m_arcs; }
  int NodeCount() const { return static_cast<int>(m_nodes.size()); }
  int ArcCount() const { return static_cast<int>(m_arcs.size()); }

 private:
  friend void Propagate(CNetwork& network, int32_t steps);

  // Every change of the lists goes through here: the tables describe them.
  void DropFlowTables();

  // Items of the arc indexes a copy built in bulk; declared first so that it
  // outlives the entries that borrow from it.
  std::vector<LargeArray<IndexItem>> m_sharedItems;
  NodeList m_nodes;
  ArcList m_arcs;
  // What the last propagation derived from the structure, kept for the next.
  std::unique_ptr<FlowTables> m_flow;
};
