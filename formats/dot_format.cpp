// Graphviz DOT: states with names and positions, comments as plain text,
// arcs as the editor labels them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chain_formats.h"
#include "chain_rows.h"
#include "dot_reader.h"
#include "import_support.h"
#include "net_draw.h"
#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

// A DOT string: quotes and backslashes escaped, line feeds as "\n". A
// carriage return stays as it is: Graphviz's "\r" is a line break of
// labels, and the reader keeps a raw one.
std::string DotString(std::string_view text) {
  // Doubling the backslash matters on the way back: otherwise a name holding a backslash and an n
  // would be read by Unescape() as a line break.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// What an escaped string stands for: "\\" one backslash, "\n" a line
// break. In a label (`id` given) "\l" and "\r" are line breaks too and "\N"
// the node's name. Other escapes stay as written.
std::string Unescape(std::string_view text, const std::string_view* id) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    // The escaped character is consumed along with its backslash, so two backslashes followed by n
    // give one backslash and an n, not a line break.
    const char c = text[++i];
    if (c == '\\')
      out += '\\';
    else if (c == 'n' || (id && (c == 'l' || c == 'r')))
      out += '\n';
    else if (c == 'N' && id)
      out += *id;
    else
      out += {'\\', c};
  }
  return out;
}

// The low byte is red: 0x000080FF gives "#FF8000". The buffer holds exactly '#', six digits and
// the terminating NUL.
std::string ColorText(int32_t color) {
  const uint32_t c = static_cast<uint32_t>(color);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

// "#rrggbb" (an alpha may follow) as 0x00BBGGRR; other colours are black.
int32_t ParseColor(std::string_view text) {
  if (text.size() < 7 || text[0] != '#') return 0;
  uint32_t rgb = 0;
  for (int i = 1; i <= 6; ++i) {
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      return 0;
    rgb = rgb << 4 | static_cast<uint32_t>(v);
  }
  // Swaps the red and blue bytes and leaves green in place: 0xFF8000 becomes 0x000080FF, the
  // reverse of ColorText().
  return static_cast<int32_t>((rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// "x,y" with an optional "!" (pinned), in points.
bool ParsePoint(std::string_view s, double* x, double* y) {
  if (s.ends_with('!')) s.remove_suffix(1);
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  const auto a = ParseNumber(s.substr(0, comma));
  const auto b = ParseNumber(s.substr(comma + 1));
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b)) return false;
  *x = *a;
  *y = *b;
  return true;
}

// Clamps before the cast, because converting a double outside the int32_t range is undefined
// behaviour.
int32_t Rounded(double v) {
  return static_cast<int32_t>(std::clamp<double>(std::round(v), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

bool IsPlainText(std::string_view shape) {
  return shape == "plaintext" || shape == "plain" || shape == "none";
}

}  // namespace

namespace {

// The graph as read, before its layout.
struct DotRead {
  ImportResult result;
  // One flag per node, in the order of graph.nodes, true where the node had a position.
  std::vector<bool> positioned;
  // True only when the file gave a bb; bounds worked out from the nodes do not count.
  bool hasArea = false;
};

DotRead DotFailed(FormatError error) {
  DotRead r;
  r.result.error = std::move(error);
  return r;
}

// Nodes are read before any is placed, because without a bb the frame is known only after the last
// position. Arcs come last, as they need the node handles. The first fault found ends the import
// with an error at its offset and no partial chain.
DotRead ReadGraph(std::string_view text, const ImportLimits& limits) {
  DotGraph graph;
  FormatError syntax;
  if (!ReadDotGraph(text, &graph, &syntax, limits)) return DotFailed(std::move(syntax));
  if (!graph.directed)
    return DotFailed(ErrorAt(text, graph.keywordAt, Text(formats_text::kDotUndirected)));

  // The drawing area, when the file has one: Graphviz's y points up.
  bool hasArea = false;
  double llx = 0, lly = 0, urx = 0, ury = 0;
  if (graph.bb) {
    const DotValue& bb = graph.Value(graph.bb);
    std::string_view s = bb.text;
    double v[4];
    int k = 0;
    for (; k < 4 && !s.empty(); ++k) {
      const size_t comma = std::min(s.find(','), s.size());
      const auto n = ParseNumber(s.substr(0, comma));
      if (!n || !std::isfinite(*n)) break;
      v[k] = *n;
      s.remove_prefix(std::min(comma + 1, s.size()));
    }
    // Fewer than four numbers, or one that is not finite, stops the loop with k below 4; a fifth
    // leaves text in s. Either way the box is refused.
    if (k != 4 || !s.empty())
      return DotFailed(ErrorAt(text, bb.at, Text(formats_text::kDotBadBox).arg(Quoted(bb.text))));
    llx = v[0], lly = v[1], urx = v[2], ury = v[3];
    hasArea = true;
  }

  ImportedChain chain;
  struct Read {
    NodeHandle handle;
    bool placed;
    double x, y;
  };
  std::vector<Read> nodes;
  nodes.reserve(graph.nodes.size());
  for (const DotNode& n : graph.nodes) {
    CNetNode node;
    const std::string_view label = graph.Value(n.values[kDotLabel]).text;
    node.m_name =
        n.values[kDotLabel] && label != "\\N" ? Unescape(label, &n.id) : std::string(n.id);
    // A text shape wins over the fill, so a filled plaintext node is still a comment. "filled" may
    // stand anywhere in the style, as in "rounded,filled".
    if (IsPlainText(graph.Value(n.values[kDotShape]).text)) {
      node.m_kind = NODE_COMMENT;
    } else if (graph.Value(n.values[kDotStyle]).text.find("filled") != std::string_view::npos) {
      node.m_kind = NODE_INITIAL;
    }
    Read r{{}, false, 0, 0};
    if (n.values[kDotPos]) {
      const DotValue& pos = graph.Value(n.values[kDotPos]);
      if (!ParsePoint(pos.text, &r.x, &r.y))
        return DotFailed(ErrorAt(
            text, pos.at, Text(formats_text::kDotBadPosition).arg(Quoted(n.id), Quoted(pos.text))));
      r.placed = true;
    }
    r.handle = chain.network.AddNode(node);
    // Kept in the order of graph.nodes, since an edge's tail and head index this list too.
    nodes.push_back(r);
  }
  if (!hasArea) {
    // Without a frame, the placed nodes' own bounds are one.
    bool any = false;
    for (const Read& r : nodes) {
      if (!r.placed) continue;
      llx = any ? std::min(llx, r.x) : r.x;
      ury = any ? std::max(ury, r.y) : r.y;
      any = true;
    }
    // Only the left and top edges are needed to place nodes. Positions 100,50 and 200,150 give llx
    // 60 and ury 190 with the margin, so the nodes land at (40,140) and (140,40).
    llx -= 40;
    ury += 40;
  }
  std::vector<bool> positioned;
  for (const Read& r : nodes) {
    positioned.push_back(r.placed);
    if (!r.placed) continue;
    CNetNode& node = r.handle->m_node;
    // A state's place is its centre; a comment's is the corner of its
    // text, whose centre Graphviz holds.
    double x = r.x - llx, y = ury - r.y;
    if (node.m_kind == NODE_COMMENT) {
      // Half of a text box 8 wide per Cp932Length() unit plus 4, and 18 high: for a length of 5
      // the corner lies 22 left of the centre and 9 above it. WriteDot() adds the same amounts.
      x -= (8 * Cp932Length(node.m_name) + 4) / 2.0;
      y -= 9;
    }
    node.m_pos = {Rounded(x), Rounded(y)};
  }
  if (hasArea) {
    // An inverted box gives a negative size; the floor of 0 keeps the unsigned cast from turning
    // it into a huge one.
    chain.settings.m_width = static_cast<uint32_t>(std::max(0, Rounded(urx - llx)));
    chain.settings.m_height = static_cast<uint32_t>(std::max(0, Rounded(ury - lly)));
  }

  // Arcs in the order the file gives them.
  for (const DotEdge& e : graph.edges) {
    if (e.tail == e.head) continue;  // the diagonal is the remainder
    uint32_t value = e.values[kDotProbability];
    // The label serves as the probability when that attribute is missing or empty. WriteDot()
    // writes both, with the number itself under probability.
    if (!value) value = e.values[kDotEdgeLabel];
    const std::string_view tail = graph.nodes[e.tail].id, head = graph.nodes[e.head].id;
    if (!value)
      return DotFailed(ErrorAt(
          text, e.at, Text(formats_text::kDotNoProbability).arg(Quoted(tail), Quoted(head))));
    const DotValue& written = graph.Value(value);
    const std::optional<double> p = ParseNumber(written.text);
    if (!p)
      return DotFailed(ErrorAt(text, written.at,
                               Text(formats_text::kDotBadProbability)
                                   .arg(Quoted(tail), Quoted(head), Quoted(written.text))));
    CNetArc arc;
    arc.m_prob = *p;
    if (e.values[kDotVariable])
      arc.m_var = Unescape(graph.Value(e.values[kDotVariable]).text, nullptr);
    arc.m_color = ParseColor(graph.Value(e.values[kDotColor]).text);
    if (!chain.network.AddArc(arc, nodes[e.tail].handle, nodes[e.head].handle).second)
      return DotFailed(
          ErrorAt(text, e.at, Text(formats_text::kDuplicatePair).arg(Quoted(tail), Quoted(head))));
  }
  DotRead done;
  done.result.chain = std::move(chain);
  done.positioned = std::move(positioned);
  done.hasArea = hasArea;
  return done;
}

}  // namespace

ImportResult ReadDot(const QByteArray& bytes, const SiblingReader&, const ImportLimits& limits) {
  // A view into bytes, which the parsed graph slices in turn; names and variables are copied into
  // the chain before ReadGraph() returns.
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (const auto error = CheckText(&text)) return Failed(*error);
  DotRead read = ReadGraph(text, limits);
  if (read.result.Ok()) FinishImport(*read.result.chain, read.positioned, read.hasArea);
  return std::move(read.result);
}

// A refusal from NulRefusal() returns before any output is built, while improper rows only add a
// warning. Nodes go out before arcs because arcs refer to them by the ids made in the node loop.
ExportResult WriteDot(const ChainToExport& chain) {
  const ChainRows rows = CollectRows(chain.network);
  ExportResult result;
  result.error = NulRefusal(rows, &chain.network);
  if (!result.error.isEmpty()) return result;
  const QString improper = ImproperRowsWarning(rows);
  if (!improper.isEmpty()) result.warnings << improper;
  // Signed and 64 bits wide, so that height - y can go below zero without wrapping.
  const int64_t height = chain.settings.m_height;
  std::string out = "digraph wendrel {\n";
  out += "  graph [bb=\"0,0," + std::to_string(chain.settings.m_width) + ',' +
         std::to_string(height) + "\"];\n";
  out += "  node [shape=circle];\n";
  // Points, y up, one point per unit of the drawing.
  const auto pos = [height](int64_t x, int64_t y) {
    return "\"" + std::to_string(x) + ',' + std::to_string(height - y) + '"';
  };
  // IDs are made from the state number or a running count of comments, so names that repeat or
  // hold odd characters matter only in the label.
  std::vector<std::string> ids;
  size_t comments = 0;
  size_t j = 0;
  for (const NodeEntry& e : chain.network.Nodes()) {
    const CNetNode& n = e.m_node;
    // stateOfNode runs parallel to Nodes(), so j advances for comments too; a negative entry marks
    // a node that is written as a comment.
    const int32_t state = rows.stateOfNode[j++];
    std::string attrs;
    if (state >= 0) {
      ids.push_back('s' + std::to_string(state));
      attrs = "label=" + DotString(n.m_name) + ", pos=" + pos(n.m_pos.x, n.m_pos.y);
      if (n.m_kind == NODE_INITIAL) attrs += ", style=filled";
    } else {
      ids.push_back('c' + std::to_string(comments++));
      // Graphviz places a node by its centre.
      const int64_t halfWidth = (8 * Cp932Length(n.m_name) + 4) / 2;
      attrs = "shape=plaintext, label=" + DotString(n.m_name) +
              ", pos=" + pos(n.m_pos.x + halfWidth, int64_t{n.m_pos.y} + 9);
    }
    out += "  " + ids.back() + " [" + attrs + "];\n";
  }
  // Arcs name their ends by slot, while ids is filled in iteration order. This table translates
  // one to the other and is sized by SlotLimit() because slots index it.
  std::vector<uint32_t> positionOfSlot(chain.network.Nodes().SlotLimit());
  j = 0;
  for (const NodeEntry& e : chain.network.Nodes()) positionOfSlot[e.Slot()] = j++;
  for (const ArcEntry& a : chain.network.Arcs()) {
    if (a.m_fromSlot == a.m_toSlot) continue;
    const CNetArc& arc = a.m_arc;
    out += "  " + ids[positionOfSlot[a.m_fromSlot]] + " -> " + ids[positionOfSlot[a.m_toSlot]] +
           " [label=" + DotString(ArcLabelText(arc)) + ", probability=\"" + NumberText(arc.m_prob) +
           '"';
    if (!arc.m_var.empty()) out += ", variable=" + DotString(arc.m_var);
    // The quotes around the colour are needed: a bare # starts a comment for the reader.
    out += ", color=\"" + ColorText(arc.m_color) + "\"];\n";
  }
  out += "}\n";
  result.files.push_back({QString(), QByteArray::fromStdString(out)});
  return result;
}
