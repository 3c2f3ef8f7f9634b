#pragma once

#include <atomic>
#include <cstddef>

#include "network.h"

class CArchive;

// The node and arc records of ".net" files. A node record holds the kind,
// the position and the name; an arc record the probability, the variable
// name and the colour (the ends follow it, written by the network).
void WriteNode(CArchive& ar, const CNetNode& node);
void ReadNode(CArchive& ar, CNetNode& node);
void WriteArc(CArchive& ar, const CNetArc& arc);
void ReadArc(CArchive& ar, CNetArc& arc);

// The node count, the nodes, the arc count and the arcs with the positions of
// their ends. Writing numbers the nodes (m_index), the one change it makes.
void WriteNetwork(CArchive& ar, CNetwork& net);
// Replaces the contents of `net`. Throws CArchiveException for a count the
// rest of the bytes cannot hold and for an arc end outside the node list; a
// second arc between the same two nodes is dropped.
// `progress`, if given, follows the bytes read, now and then.
void ReadNetwork(CArchive& ar, CNetwork& net, std::atomic<size_t>* progress = nullptr);
