#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <QByteArray>

#include "network.h"
#include "variables.h"

// The clipboard's own type: a piece of a network with everything needed to
// rebuild it in another document, in this program or another one.
inline constexpr char kFragmentMimeType[] = "application/x-wendrel-fragment";

// Part of a network taken out of a document: its nodes (kinds, names,
// places, comments' texts) and the arcs among them (probabilities,
// variables' names, colours), in the order of the document's lists, and the
// definitions of the variables those arcs name.
struct NetworkFragment {
  CNetwork network;
  // Only variables the source's variables text defines: an arc naming an
  // undefined one keeps its name and probability, as it had them.
  VariableMap variables;

  bool Empty() const { return network.NodeCount() == 0; }
};

// The selected nodes and the arcs whose two ends are both selected; with
// arcs selected instead of nodes, those arcs with their end nodes. The
// variables come from `variablesText`, read as the options read it.
NetworkFragment CopyFragment(const CNetwork& network, const std::set<NodeHandle>& nodes,
                             const std::set<ArcHandle>& arcs, const std::string& variablesText);

// The fragment as the bytes of kFragmentMimeType, and back. Decoding checks
// everything another program could have put there: none when the bytes are
// not a whole, consistent fragment.
QByteArray EncodeFragment(const NetworkFragment& fragment);
std::optional<NetworkFragment> DecodeFragment(const QByteArray& bytes);

// How far a paste moves the fragment's nodes from the places they carry.
// With `at`, the top left of their places lands there; without, they go
// beside their originals, one or more steps down and right (up and left
// near the end of the range) until none lands exactly on a node of
// `target`. Either way every node stays within the 32-bit range.
struct PasteShift {
  int64_t dx = 0;
  int64_t dy = 0;
};
inline constexpr int kPasteStep = 20;
PasteShift ChoosePasteShift(const CNetwork& target, const CNetwork& fragment,
                            std::optional<CPoint> at);
