#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "chain_file.h"

// A DOT text read as the graph it describes: its nodes and its edges in the
// order they were made, each with the few attributes a chain is made of, as
// Graphviz's own reading leaves them (defaults of the graph or subgraph an
// object was made in, then the object's own attributes; a strict graph's
// repeated edge merged into the first).

enum DotNodeAttribute : uint8_t { kDotLabel, kDotShape, kDotStyle, kDotPos, kDotNodeAttributes };
enum DotEdgeAttribute : uint8_t {
  kDotProbability,
  kDotEdgeLabel,
  kDotVariable,
  kDotColor,
  kDotEdgeAttributes
};

// One value as written: the text (a string's escapes other than \" undone)
// and the offset of the attribute's name that gave it.
struct DotValue {
  std::string_view text;
  size_t at = 0;
};

// Values are indices into DotGraph::values; 0 is the unset (or empty) one.
// A node's empty label is a value of its own: the node has no name.
struct DotNode {
  std::string_view id;
  uint32_t values[kDotNodeAttributes] = {};
};

struct DotEdge {
  uint32_t tail = 0, head = 0;  // indices into DotGraph::nodes
  size_t at = 0;                // the offset of the statement's tail operand
  uint32_t values[kDotEdgeAttributes] = {};
};

struct DotGraph {
  bool directed = true;
  size_t keywordAt = 0;  // the offset of "graph" or "digraph"
  std::vector<DotNode> nodes;
  std::vector<DotEdge> edges;
  std::vector<DotValue> values{DotValue{}};
  uint32_t bb = 0;  // the root graph's own
  // Texts that are not a slice of the input (joined or unescaped strings).
  std::deque<std::string> owned;

  const DotValue& Value(uint32_t index) const { return values[index]; }
};

// How deep subgraphs may nest before the text is refused.
inline constexpr int kDotMaxNesting = 200;

// Reads the first graph of `text` (what follows it is not read). False on a
// syntax error, with `error` at the token it is about, or when the graph
// would have more nodes or edges than `limits` allow, at the statement that
// goes beyond. `text` must outlive the graph, which holds slices of it.
bool ReadDotGraph(std::string_view text, DotGraph* graph, FormatError* error,
                  const ImportLimits& limits = {});
