#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "large_buffer.h"

struct NodeEntry;

// The arcs as two compressed tables over the node places: for each node its
// outgoing arcs' probabilities, and its incoming arcs' sources and
// probabilities, each group in arc-list order. A node's outflow and inflow
// are sums over its own group only, so every node's sums are formed in the
// same order as a loop over the arc list would form them, while a step reads
// the tables front to back.
//
// Everything here but the probabilities follows from the lists and the arc
// indexes alone, so a network keeps its tables from one propagation to the
// next and drops them when a node or an arc is added or removed. The
// probabilities and the node kinds can change in place without the network
// knowing; a run reads them again.
struct FlowTables {
  size_t nodes = 0;
  size_t arcs = 0;
  LargeArray<NodeEntry*> nodeAt;     // by list position
  LargeArray<uint32_t> place;        // a node's place in the tables, by list position
  std::vector<uint32_t> classBegin;  // bounds of the degree classes over the places
  LargeArray<uint32_t> outStart;     // nodes + 1 group bounds
  LargeArray<double> outProb;
  LargeArray<uint32_t> inStart;  // nodes + 1 group bounds
  LargeArray<uint32_t> inSource;
  LargeArray<double> inProb;
  // For each arc, by arc-list position: its probability as the tables hold
  // it, and where it sits in the two tables. On large networks the layout
  // notes the reverse, which arc each place holds (`placed`), and the
  // positions are worked out from it when a probability first changes.
  LargeArray<double> weight;
  LargeArray<uint32_t> outPos;
  LargeArray<uint32_t> inPos;
  bool placed = false;
  // Working arrays of a run, by place.
  LargeArray<double> prob;  // two steps' worth
  LargeArray<double> time;
  LargeArray<unsigned char> initial;  // by list position
};
