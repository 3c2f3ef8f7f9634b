// Graphviz DOT: states with names and positions, comments as plain text,
// arcs as the editor labels them. Read through Graphviz's own parser.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <cgraph.h>

#include "chain_formats.h"
#include "chain_rows.h"
#include "graphviz_session.h"
#include "import_support.h"
#include "net_draw.h"
#include "text_scan.h"
#include "texts_formats.h"

namespace {

// A DOT string: quotes and backslashes escaped, line breaks as "\n".
std::string DotString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out + '"';
}

// What an escaped label stands for: "\\" one backslash, "\n", "\l" and
// "\r" a line break, "\N" the node's name; other escapes stay as written.
std::string DecodeLabel(std::string_view label, std::string_view id) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '\\' || i + 1 == label.size()) {
      out += label[i];
      continue;
    }
    const char c = label[++i];
    if (c == '\\')
      out += '\\';
    else if (c == 'n' || c == 'l' || c == 'r')
      out += '\n';
    else if (c == 'N')
      out += id;
    else
      out += {'\\', c};
  }
  return out;
}

std::string ColorText(int32_t color) {
  const uint32_t c = static_cast<uint32_t>(color);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

// "#rrggbb" (an alpha may follow) as 0x00BBGGRR; other colours are black.
int32_t ParseColor(const char* text) {
  if (!text || text[0] != '#' || std::strlen(text) < 7) return 0;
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
  return static_cast<int32_t>((rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// Where the last run of an error of Graphviz's parser is: "... in line N
// near 'X'", with the column of X in that line when it is there.
FormatError SyntaxError(std::string_view text, const std::string& messages) {
  std::string message = messages;
  // The first error, without Graphviz's "Error: " and the line break.
  if (const size_t at = message.find("rror: "); at != std::string::npos)
    message = message.substr(at + 6);
  if (const size_t nl = message.find('\n'); nl != std::string::npos) message.resize(nl);
  FormatError e;
  std::smatch m;
  static const std::regex where(R"(in line (\d+)(?: near '(.*)')?)");
  if (std::regex_search(message, m, where)) {
    e.line = std::stoi(m[1].str());
    size_t start = 0;
    for (int l = 1; l < e.line && start != std::string_view::npos; ++l) {
      start = text.find('\n', start);
      if (start != std::string_view::npos) ++start;
    }
    if (start != std::string_view::npos && m[2].matched && !m[2].str().empty()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      const size_t near = text.substr(start, end - start).find(m[2].str());
      if (near != std::string_view::npos) LineColumn(text, start + near, &e.line, &e.column);
    }
  }
  e.message = Text(formats_text::kDotSyntax).arg(QString::fromStdString(message));
  return e;
}

std::string RegexEscape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (std::strchr(R"(\^$.|?*+()[]{}/)", c)) out += '\\';
    out += c;
  }
  return out;
}

// Graphviz keeps no places for what it read: an error about an attribute or
// an edge is placed at the `occurrence`th match of `pattern` in the text,
// when it is there.
FormatError ErrorNear(std::string_view text, const std::string& pattern, int occurrence,
                      const QString& message) {
  const std::regex re(pattern);
  auto it = std::cregex_iterator(text.data(), text.data() + text.size(), re);
  for (int k = 1; it != std::cregex_iterator() && k < occurrence; ++k) ++it;
  if (it == std::cregex_iterator()) return {0, 0, message, {}};
  return ErrorAt(text, static_cast<size_t>(it->position(0)), message);
}

std::string IdPattern(std::string_view id) {
  return "\"?" + RegexEscape(id) + "\"?";
}

struct GraphCloser {
  void operator()(Agraph_t* g) const { agclose(g); }
};

const char* Attribute(void* object, const char* name) {
  const char* v = agget(object, const_cast<char*>(name));
  return v && *v ? v : nullptr;
}

// An attribute looked up once for all nodes or all edges of a graph.
class AttributeOf {
 public:
  AttributeOf(Agraph_t* g, int kind, const char* name)
      : m_sym(agattr(g, kind, const_cast<char*>(name), nullptr)) {}
  // The value, or null when it is not set (or set to nothing).
  const char* operator()(void* object) const {
    if (!m_sym) return nullptr;
    const char* v = agxget(object, m_sym);
    return v && *v ? v : nullptr;
  }

 private:
  Agsym_t* m_sym;
};

// "x,y" with an optional "!" (pinned), in points.
bool ParsePoint(const char* text, double* x, double* y) {
  std::string_view s(text);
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

int32_t Rounded(double v) {
  return static_cast<int32_t>(std::clamp<double>(std::round(v), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

bool IsPlainText(const char* shape) {
  return shape && (std::strcmp(shape, "plaintext") == 0 || std::strcmp(shape, "plain") == 0 ||
                   std::strcmp(shape, "none") == 0);
}

}  // namespace

namespace {

// The graph as read, before its layout: Graphviz is done with it by then.
struct DotRead {
  ImportResult result;
  std::vector<bool> positioned;
  bool hasArea = false;
};

DotRead DotFailed(FormatError error) {
  DotRead r;
  r.result.error = std::move(error);
  return r;
}

DotRead ReadGraph(std::string_view text) {
  const std::string source(text);  // Graphviz reads up to a NUL

  GraphvizSession session;
  const std::unique_ptr<Agraph_t, GraphCloser> graph(agmemread(source.c_str()));
  if (!graph) return DotFailed(SyntaxError(text, session.Messages()));
  Agraph_t* g = graph.get();
  if (!agisdirected(g))
    return DotFailed(ErrorNear(text, R"(\bgraph\b)", 1, Text(formats_text::kDotUndirected)));

  // The drawing area, when the file has one: Graphviz's y points up.
  bool hasArea = false;
  double llx = 0, lly = 0, urx = 0, ury = 0;
  if (const char* bb = Attribute(g, "bb")) {
    std::string_view s(bb);
    double v[4];
    int k = 0;
    for (; k < 4 && !s.empty(); ++k) {
      const size_t comma = std::min(s.find(','), s.size());
      const auto n = ParseNumber(s.substr(0, comma));
      if (!n || !std::isfinite(*n)) break;
      v[k] = *n;
      s.remove_prefix(std::min(comma + 1, s.size()));
    }
    if (k != 4 || !s.empty())
      return DotFailed(ErrorNear(text, "bb", 1, Text(formats_text::kDotBadBox).arg(Quoted(bb))));
    llx = v[0], lly = v[1], urx = v[2], ury = v[3];
    hasArea = true;
  }

  ImportedChain chain;
  struct Read {
    Agnode_t* node;
    NodeHandle handle;
    bool placed;
    double x, y;
  };
  std::vector<Read> nodes;
  const AttributeOf nodeLabel(g, AGNODE, "label"), nodeShape(g, AGNODE, "shape"),
      nodeStyle(g, AGNODE, "style"), nodePos(g, AGNODE, "pos");
  for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
    const std::string id = agnameof(n);
    CNetNode node;
    const char* label = nodeLabel(n);
    node.m_name = label && std::strcmp(label, "\\N") != 0 ? DecodeLabel(label, id) : id;
    if (IsPlainText(nodeShape(n))) {
      node.m_kind = NODE_COMMENT;
    } else if (const char* style = nodeStyle(n)) {
      if (std::strstr(style, "filled")) node.m_kind = NODE_INITIAL;
    }
    Read r{n, {}, false, 0, 0};
    if (const char* pos = nodePos(n)) {
      if (!ParsePoint(pos, &r.x, &r.y))
        return DotFailed(
            ErrorNear(text, "pos\\s*=\\s*\"?" + RegexEscape(pos), 1,
                      Text(formats_text::kDotBadPosition).arg(Quoted(id), Quoted(pos))));
      r.placed = true;
    }
    r.handle = chain.network.AddNode(node);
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
      x -= (8 * Cp932Length(node.m_name) + 4) / 2.0;
      y -= 9;
    }
    node.m_pos = {Rounded(x), Rounded(y)};
  }
  if (hasArea) {
    chain.settings.m_width = static_cast<uint32_t>(std::max(0, Rounded(urx - llx)));
    chain.settings.m_height = static_cast<uint32_t>(std::max(0, Rounded(ury - lly)));
  }

  // Arcs in the order the file gives them.
  std::vector<std::pair<Agedge_t*, std::pair<size_t, size_t>>> edges;
  std::vector<size_t> indexOf;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const size_t seq = AGSEQ(nodes[i].node);
    if (indexOf.size() <= seq) indexOf.resize(seq + 1);
    indexOf[seq] = i;
  }
  for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n))
    for (Agedge_t* e = agfstout(g, n); e; e = agnxtout(g, e))
      edges.push_back({e, {indexOf[AGSEQ(agtail(e))], indexOf[AGSEQ(aghead(e))]}});
  std::sort(edges.begin(), edges.end(),
            [](const auto& a, const auto& b) { return AGSEQ(a.first) < AGSEQ(b.first); });
  const AttributeOf edgeProbability(g, AGEDGE, "probability"), edgeLabel(g, AGEDGE, "label"),
      edgeVariable(g, AGEDGE, "variable"), edgeColor(g, AGEDGE, "color");
  for (const auto& [e, ends] : edges) {
    if (ends.first == ends.second) continue;  // the diagonal is the remainder
    const char* attr = "probability";
    const char* value = edgeProbability(e);
    if (!value) value = edgeLabel(e), attr = "label";
    const auto tail = [e = e] { return std::string(agnameof(agtail(e))); };
    const auto head = [e = e] { return std::string(agnameof(aghead(e))); };
    if (!value)
      return DotFailed(
          ErrorNear(text, IdPattern(tail()) + "\\s*->\\s*" + IdPattern(head()), 1,
                    Text(formats_text::kDotNoProbability).arg(Quoted(tail()), Quoted(head()))));
    const std::optional<double> p = ParseNumber(value);
    if (!p)
      return DotFailed(ErrorNear(text, std::string(attr) + "\\s*=\\s*\"?" + RegexEscape(value), 1,
                                 Text(formats_text::kDotBadProbability)
                                     .arg(Quoted(tail()), Quoted(head()), Quoted(value))));
    CNetArc arc;
    arc.m_prob = *p;
    if (const char* var = edgeVariable(e)) arc.m_var = var;
    arc.m_color = ParseColor(edgeColor(e));
    if (!chain.network.AddArc(arc, nodes[ends.first].handle, nodes[ends.second].handle).second)
      return DotFailed(
          ErrorNear(text, IdPattern(tail()) + "\\s*->\\s*" + IdPattern(head()), 2,
                    Text(formats_text::kDuplicatePair).arg(Quoted(tail()), Quoted(head()))));
  }
  DotRead done;
  done.result.chain = std::move(chain);
  done.positioned = std::move(positioned);
  done.hasArea = hasArea;
  return done;
}

}  // namespace

ImportResult ReadDot(const QByteArray& bytes, const SiblingReader&) {
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (const auto error = CheckText(&text)) return Failed(*error);
  DotRead read = ReadGraph(text);
  if (read.result.Ok()) FinishImport(*read.result.chain, read.positioned, read.hasArea);
  return std::move(read.result);
}

ExportResult WriteDot(const ChainToExport& chain) {
  const ChainRows rows = CollectRows(chain.network);
  ExportResult result;
  const QString improper = ImproperRowsWarning(rows);
  if (!improper.isEmpty()) result.warnings << improper;
  const int64_t height = chain.settings.m_height;
  std::string out = "digraph wendrel {\n";
  out += "  graph [bb=\"0,0," + std::to_string(chain.settings.m_width) + ',' +
         std::to_string(height) + "\"];\n";
  out += "  node [shape=circle];\n";
  // Points, y up, one point per unit of the drawing.
  const auto pos = [height](int64_t x, int64_t y) {
    return "\"" + std::to_string(x) + ',' + std::to_string(height - y) + '"';
  };
  std::vector<std::string> ids;
  size_t comments = 0;
  size_t j = 0;
  for (const NodeEntry& e : chain.network.Nodes()) {
    const CNetNode& n = e.m_node;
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
  std::vector<uint32_t> positionOfSlot(chain.network.Nodes().SlotLimit());
  j = 0;
  for (const NodeEntry& e : chain.network.Nodes()) positionOfSlot[e.Slot()] = j++;
  for (const ArcEntry& a : chain.network.Arcs()) {
    if (a.m_fromSlot == a.m_toSlot) continue;
    const CNetArc& arc = a.m_arc;
    out += "  " + ids[positionOfSlot[a.m_fromSlot]] + " -> " + ids[positionOfSlot[a.m_toSlot]] +
           " [label=" + DotString(ArcLabelText(arc)) + ", probability=\"" +
           FormatNumber(arc.m_prob) + '"';
    if (!arc.m_var.empty()) out += ", variable=" + DotString(arc.m_var);
    out += ", color=\"" + ColorText(arc.m_color) + "\"];\n";
  }
  out += "}\n";
  result.files.push_back({QString(), QByteArray::fromStdString(out)});
  return result;
}
