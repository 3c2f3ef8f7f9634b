// A reader of the DOT language that leaves what Graphviz's own reading
// leaves, for the attributes a chain needs, without building Graphviz's
// graph: one pass over the text, slices of it where a value is written
// plainly, and an index of node names.
#include "dot_reader.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

enum class Tok : uint8_t {
  Id,
  LBrace,
  RBrace,
  LBracket,
  RBracket,
  Equals,
  Semicolon,
  Comma,
  Colon,
  Plus,
  EdgeOp,
  End,
  Other
};
enum class IdKind : uint8_t { Name, Numeral, Quoted, Html };
enum class Keyword : uint8_t { None, Node, Edge, Graph, Digraph, Subgraph, Strict };

struct Token {
  Tok type = Tok::End;
  IdKind kind = IdKind::Name;
  Keyword keyword = Keyword::None;
  bool undirected = false;  // "--" rather than "->"
  size_t start = 0, end = 0;
  std::string_view value;  // an ID's value
};

// Why the text was refused: the offset and the text of the message inside
// kDotSyntax.
struct Refusal {
  size_t at;
  std::string message;
  // For a limit of the import: its text, and the limit.
  const char* limitText = nullptr;
  int64_t limit = 0;
};

bool IsNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || IsDigit(c);
}
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool EqualsNoCase(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

Keyword KeywordOf(std::string_view name) {
  if (name.size() < 4 || name.size() > 8) return Keyword::None;
  if (EqualsNoCase(name, "node")) return Keyword::Node;
  if (EqualsNoCase(name, "edge")) return Keyword::Edge;
  if (EqualsNoCase(name, "graph")) return Keyword::Graph;
  if (EqualsNoCase(name, "digraph")) return Keyword::Digraph;
  if (EqualsNoCase(name, "subgraph")) return Keyword::Subgraph;
  if (EqualsNoCase(name, "strict")) return Keyword::Strict;
  return Keyword::None;
}

// A syntax error at `offset`, worded as Graphviz words it: the line, then
// `detail` (" near 'X'", " scanning ...").
[[noreturn]] void RefuseAt(std::string_view text, size_t offset, std::string_view detail) {
  int line = 0, column = 0;
  LineColumn(text, offset, &line, &column);
  throw Refusal{offset, "syntax error in line " + std::to_string(line) + std::string(detail)};
}

class Lexer {
 public:
  Lexer(std::string_view text, std::deque<std::string>* owned) : m_s(text), m_owned(owned) {}

  Token Next() {
    SkipBlanks();
    Token t;
    t.start = m_p;
    const size_t n = m_s.size();
    if (m_p >= n) {
      t.end = m_p;
      return t;
    }
    const unsigned char c = static_cast<unsigned char>(m_s[m_p]);
    const auto single = [&](Tok type) {
      t.type = type;
      t.end = ++m_p;
      return t;
    };
    switch (c) {
      case '{':
        return single(Tok::LBrace);
      case '}':
        return single(Tok::RBrace);
      case '[':
        return single(Tok::LBracket);
      case ']':
        return single(Tok::RBracket);
      case '=':
        return single(Tok::Equals);
      case ';':
        return single(Tok::Semicolon);
      case ',':
        return single(Tok::Comma);
      case ':':
        return single(Tok::Colon);
      case '+':
        return single(Tok::Plus);
      case '"':
        return Quoted(t);
      case '<':
        return Html(t);
      default:
        break;
    }
    if (c == '-' && m_p + 1 < n && (m_s[m_p + 1] == '>' || m_s[m_p + 1] == '-')) {
      t.type = Tok::EdgeOp;
      t.undirected = m_s[m_p + 1] == '-';
      m_p += 2;
      t.end = m_p;
      return t;
    }
    if (IsNumeralStart(m_p)) return Numeral(t);
    if (IsNameStart(c)) {
      size_t q = m_p + 1;
      while (q < n && IsNameChar(static_cast<unsigned char>(m_s[q]))) ++q;
      t.type = Tok::Id;
      t.kind = IdKind::Name;
      t.value = m_s.substr(m_p, q - m_p);
      t.keyword = KeywordOf(t.value);
      t.end = m_p = q;
      return t;
    }
    return single(Tok::Other);
  }

 private:
  void SkipBlanks() {
    const size_t n = m_s.size();
    while (m_p < n) {
      const char c = m_s[m_p];
      if (IsSpace(static_cast<unsigned char>(c))) {
        ++m_p;
      } else if (c == '#' || (c == '/' && m_p + 1 < n && m_s[m_p + 1] == '/')) {
        const size_t nl = m_s.find('\n', m_p);
        m_p = nl == std::string_view::npos ? n : nl + 1;
      } else if (c == '/' && m_p + 1 < n && m_s[m_p + 1] == '*') {
        const size_t close = m_s.find("*/", m_p + 2);
        if (close == std::string_view::npos)
          RefuseAt(m_s, m_p, " scanning a /*...*/ comment (missing '*/'?)");
        m_p = close + 2;
      } else {
        return;
      }
    }
  }

  bool IsNumeralStart(size_t p) const {
    const size_t n = m_s.size();
    if (p < n && m_s[p] == '-') ++p;
    if (p < n && m_s[p] == '.') ++p;
    return p < n && IsDigit(static_cast<unsigned char>(m_s[p]));
  }

  // -?(.[0-9]+|[0-9]+(.[0-9]*)?); what follows directly starts a token of
  // its own, as in Graphviz ("1a" is "1" and "a").
  Token Numeral(Token& t) {
    const size_t n = m_s.size();
    size_t q = m_p;
    if (m_s[q] == '-') ++q;
    const auto digits = [&] {
      while (q < n && IsDigit(static_cast<unsigned char>(m_s[q]))) ++q;
    };
    if (m_s[q] == '.') {
      ++q;
      digits();
    } else {
      digits();
      if (q < n && m_s[q] == '.') {
        ++q;
        digits();
      }
    }
    t.type = Tok::Id;
    t.kind = IdKind::Numeral;
    t.value = m_s.substr(m_p, q - m_p);
    t.end = m_p = q;
    return t;
  }

  // Only \" is an escape here, and a backslash before a line break joins
  // the lines; other backslashes stay for the labels' own escapes. As in
  // Graphviz, a line break alone between the quotes or escapes around it
  // is dropped ("\n" as written, with a real line break, is "").
  Token Quoted(Token& t) {
    const size_t n = m_s.size();
    size_t q = m_p + 1;
    bool plain = true;
    while (q < n && m_s[q] != '"') {
      if (m_s[q] == '\\' || m_s[q] == '\n') plain = false;
      q += m_s[q] == '\\' && q + 1 < n ? 2 : 1;
    }
    if (q >= n) RefuseAt(m_s, m_p, " scanning a quoted string (missing endquote?)");
    const std::string_view inside = m_s.substr(m_p + 1, q - m_p - 1);
    t.type = Tok::Id;
    t.kind = IdKind::Quoted;
    if (plain) {
      t.value = inside;
    } else {
      std::string& out = m_owned->emplace_back();
      out.reserve(inside.size());
      for (size_t i = 0; i < inside.size();) {
        if (inside[i] == '\\') {
          const char d = i + 1 < inside.size() ? inside[i + 1] : '\0';
          if (d == '"') {
            out += '"';
          } else if (d == '\\') {
            out += "\\\\";
          } else if (d != '\n') {
            out += '\\';  // alone: what follows starts a run of its own
            ++i;
            continue;
          }
          i += 2;
          continue;
        }
        const size_t end = std::min(inside.find('\\', i), inside.size());
        const std::string_view run = inside.substr(i, end - i);
        if (run != "\n") out += run;
        i = end;
      }
      t.value = out;
    }
    t.end = m_p = q + 1;
    return t;
  }

  // <...> with nested <>; the value is what is inside the outer pair.
  Token Html(Token& t) {
    const size_t n = m_s.size();
    size_t q = m_p + 1;
    int depth = 1;
    for (; q < n; ++q) {
      if (m_s[q] == '<') {
        ++depth;
      } else if (m_s[q] == '>' && --depth == 0) {
        break;
      }
    }
    if (q >= n) RefuseAt(m_s, m_p, " scanning a HTML string (missing '>'? bad nesting?)");
    t.type = Tok::Id;
    t.kind = IdKind::Html;
    t.value = m_s.substr(m_p + 1, q - m_p - 1);
    t.end = m_p = q + 1;
    return t;
  }

  std::string_view m_s;
  std::deque<std::string>* m_owned;
  size_t m_p = 0;
};

constexpr uint32_t kInherit = UINT32_MAX;

// An ID as read, with the offset of its first token.
struct Id {
  std::string_view value;
  size_t at;
};

// An attribute of a statement's lists, as written.
struct Assignment {
  Id name;
  Id value;
};

// One end of an edge statement: nodes listed with commas (`count` of them
// from `index` in the parser's list), or every node of subgraph `index`.
struct Operand {
  bool subgraph;
  uint32_t index, count;
  size_t at;
};

class Parser {
 public:
  Parser(std::string_view text, DotGraph* graph, const ImportLimits& limits)
      : m_text(text), m_graph(graph), m_lexer(text, &graph->owned), m_limits(limits) {
    m_ids.reserve(std::min<size_t>(text.size() / 64 + 16, size_t{1} << 20));
  }

  void Run() {
    Advance();
    if (m_tok.keyword == Keyword::Strict) {
      m_strict = true;
      Advance();
    }
    if (m_tok.keyword != Keyword::Graph && m_tok.keyword != Keyword::Digraph) Refuse(m_tok);
    m_graph->directed = m_tok.keyword == Keyword::Digraph;
    m_graph->keywordAt = m_tok.start;
    Advance();
    if (IsId()) ReadId();
    if (m_tok.type != Tok::LBrace) Refuse(m_tok);
    Advance();
    Sub root;
    std::fill(std::begin(root.nodeDefaults), std::end(root.nodeDefaults), 0);
    std::fill(std::begin(root.edgeDefaults), std::end(root.edgeDefaults), 0);
    m_subs.push_back(root);
    Statements(0, 0);
    // The graph ends at its closing brace; what follows is not read.
  }

 private:
  struct Sub {
    uint32_t parent = 0;
    // kInherit: as the enclosing graph has it at the time of asking.
    uint32_t nodeDefaults[kDotNodeAttributes] = {kInherit, kInherit, kInherit, kInherit};
    uint32_t edgeDefaults[kDotEdgeAttributes] = {kInherit, kInherit, kInherit, kInherit};
    std::vector<uint32_t> members;  // in the order they joined
  };

  [[noreturn]] void Refuse(const Token& t) const {
    if (t.type == Tok::End) RefuseAt(m_text, t.start, {});
    // Graphviz names a string by its closing quote or bracket.
    std::string_view near = m_text.substr(t.start, t.end - t.start);
    if (t.type == Tok::Id && t.kind == IdKind::Quoted) near = "\"";
    if (t.type == Tok::Id && t.kind == IdKind::Html) near = ">";
    RefuseAt(m_text, t.start, " near '" + std::string(near) + "'");
  }

  void Advance() { m_tok = m_lexer.Next(); }
  bool IsId() const { return m_tok.type == Tok::Id && m_tok.keyword == Keyword::None; }

  // An ID; quoted strings joined by '+' are one.
  Id ReadId() {
    if (!IsId()) Refuse(m_tok);
    Id id{m_tok.value, m_tok.start};
    const bool quoted = m_tok.kind == IdKind::Quoted;
    Advance();
    if (!quoted || m_tok.type != Tok::Plus) return id;
    std::string joined(id.value);
    while (m_tok.type == Tok::Plus) {
      Advance();
      if (!IsId() || m_tok.kind != IdKind::Quoted) Refuse(m_tok);
      joined += m_tok.value;
      Advance();
    }
    id.value = m_graph->owned.emplace_back(std::move(joined));
    return id;
  }

  void Statements(uint32_t g, int depth) {
    while (m_tok.type != Tok::RBrace) {
      Statement(g, depth);
      if (m_tok.type == Tok::Semicolon) Advance();
    }
  }

  void Statement(uint32_t g, int depth) {
    const Keyword k = m_tok.type == Tok::Id ? m_tok.keyword : Keyword::None;
    if (k == Keyword::Graph || k == Keyword::Node || k == Keyword::Edge) {
      Advance();
      // "node name = [...]" names the list for a macro Graphviz does not
      // implement: the list is a plain one.
      if (IsId()) {
        ReadId();
        if (m_tok.type != Tok::Equals) Refuse(m_tok);
        Advance();
      }
      if (m_tok.type != Tok::LBracket) Refuse(m_tok);
      m_assignments.clear();
      AttributeLists();
      if (k == Keyword::Graph) {
        for (const Assignment& a : m_assignments) GraphAttribute(g, a);
      } else {
        const bool nodes = k == Keyword::Node;
        for (const Assignment& a : m_assignments) {
          const int slot = nodes ? NodeSlot(a.name.value) : EdgeSlot(a.name.value);
          if (slot < 0) continue;
          uint32_t* defaults = nodes ? m_subs[g].nodeDefaults : m_subs[g].edgeDefaults;
          defaults[slot] = AddValue(a, nodes && slot == kDotLabel);
        }
      }
      return;
    }
    Operand first;
    if (IsId()) {
      const Id id = ReadId();
      if (m_tok.type == Tok::Equals) {
        Advance();
        GraphAttribute(g, {id, ReadId()});
        return;
      }
      m_listed.clear();
      first = NodeOperand(g, id);
    } else if (m_tok.type == Tok::LBrace || k == Keyword::Subgraph) {
      first = SubgraphOperand(g, depth);
      m_listed.clear();
    } else {
      Refuse(m_tok);
    }
    m_operands.clear();
    m_operands.push_back(first);
    while (m_tok.type == Tok::EdgeOp) {
      if (m_tok.undirected == m_graph->directed) Refuse(m_tok);
      Advance();
      if (IsId()) {
        const Id id = ReadId();
        m_operands.push_back(NodeOperand(g, id));
      } else if (m_tok.type == Tok::LBrace || m_tok.keyword == Keyword::Subgraph) {
        // The subgraph's statements reuse the operand lists: keep this one's.
        std::vector<Operand> mine = std::move(m_operands);
        std::vector<uint32_t> listed = std::move(m_listed);
        const Operand sub = SubgraphOperand(g, depth);
        m_operands = std::move(mine);
        m_listed = std::move(listed);
        m_operands.push_back(sub);
      } else {
        Refuse(m_tok);
      }
    }
    m_assignments.clear();
    AttributeLists();
    if (m_operands.size() == 1) {
      // The nodes' own attributes; those after a lone subgraph apply to
      // nothing.
      const Operand& o = m_operands[0];
      if (o.subgraph) return;
      for (const Assignment& a : m_assignments) {
        const int slot = NodeSlot(a.name.value);
        if (slot < 0) continue;
        const uint32_t value = AddValue(a, slot == kDotLabel);
        for (uint32_t i = o.index; i < o.index + o.count; ++i)
          m_graph->nodes[m_listed[i]].values[slot] = value;
      }
      return;
    }
    Edges(g);
  }

  // Zero or more [a=b, c=d; ...] lists, into m_assignments.
  void AttributeLists() {
    while (m_tok.type == Tok::LBracket) {
      Advance();
      while (IsId()) {
        const Id name = ReadId();
        if (m_tok.type != Tok::Equals) Refuse(m_tok);
        Advance();
        m_assignments.push_back({name, ReadId()});
        if (m_tok.type == Tok::Semicolon || m_tok.type == Tok::Comma) Advance();
      }
      if (m_tok.type != Tok::RBracket) Refuse(m_tok);
      Advance();
    }
  }

  // A node, or nodes separated by commas, from the ID already read.
  Operand NodeOperand(uint32_t g, const Id& id) {
    const Operand o{false, static_cast<uint32_t>(m_listed.size()), 0, id.at};
    m_listed.push_back(NodeNamed(g, id));
    // Ports (a:p, a:p:compass) say where an edge meets the node: not kept.
    for (int ports = 0; ports < 2 && m_tok.type == Tok::Colon; ++ports) {
      Advance();
      ReadId();
    }
    while (m_tok.type == Tok::Comma) {
      Advance();
      m_listed.push_back(NodeNamed(g, ReadId()));
      for (int ports = 0; ports < 2 && m_tok.type == Tok::Colon; ++ports) {
        Advance();
        ReadId();
      }
    }
    return {o.subgraph, o.index, static_cast<uint32_t>(m_listed.size()) - o.index, o.at};
  }

  Operand SubgraphOperand(uint32_t g, int depth) {
    const Token open = m_tok;
    uint32_t sub;
    if (m_tok.type != Tok::LBrace) {  // "subgraph"
      Advance();
      sub = IsId() ? NamedSubgraph(g, ReadId().value) : NewSubgraph(g);
    } else {
      sub = NewSubgraph(g);
    }
    if (m_tok.type != Tok::LBrace) Refuse(m_tok);
    if (depth >= kDotMaxNesting) {
      RefuseAt(m_text, m_tok.start,
               " near '{': subgraphs nested more than " + std::to_string(kDotMaxNesting) + " deep");
    }
    Advance();
    Statements(sub, depth + 1);
    Advance();  // the closing brace
    return {true, sub, 0, open.start};
  }

  uint32_t NewSubgraph(uint32_t parent) {
    Sub s;
    s.parent = parent;
    m_subs.push_back(std::move(s));
    return static_cast<uint32_t>(m_subs.size() - 1);
  }

  // A subgraph's name is its parent's: the same name there is the same one.
  uint32_t NamedSubgraph(uint32_t parent, std::string_view name) {
    std::string key = std::to_string(parent);
    key += '/';
    key += name;
    const auto it = m_namedSubs.find(key);
    if (it != m_namedSubs.end()) return it->second;
    const uint32_t sub = NewSubgraph(parent);
    m_namedSubs.emplace(std::move(key), sub);
    return sub;
  }

  // The node of that name, made in graph `g` when it is new: it then takes
  // g's defaults. A node named again keeps its values.
  uint32_t NodeNamed(uint32_t g, const Id& id) {
    const auto [it, added] =
        m_ids.try_emplace(id.value, static_cast<uint32_t>(m_graph->nodes.size()));
    if (added) {
      if (static_cast<int64_t>(m_graph->nodes.size()) >= m_limits.states)
        throw Refusal{id.at, {}, formats_text::kTooManyStates, m_limits.states};
      DotNode& node = m_graph->nodes.emplace_back();
      node.id = id.value;
      for (int a = 0; a < kDotNodeAttributes; ++a) node.values[a] = Default(g, a, true);
    }
    // Every graph a node is in holds it in its enclosing graphs as well.
    for (uint32_t s = g; s != 0; s = m_subs[s].parent) {
      if (!m_membership.insert(uint64_t{s} << 32 | it->second).second) break;
      m_subs[s].members.push_back(it->second);
    }
    return it->second;
  }

  uint32_t Default(uint32_t g, int slot, bool node) const {
    for (uint32_t s = g;; s = m_subs[s].parent) {
      const uint32_t v = node ? m_subs[s].nodeDefaults[slot] : m_subs[s].edgeDefaults[slot];
      if (v != kInherit) return v;
    }
  }

  // Every tail of an operand to every head of the next, in the nodes'
  // order of making for a subgraph's.
  void Edges(uint32_t g) {
    m_edgeValues.clear();
    std::string_view key;
    bool keyed = false;
    for (const Assignment& a : m_assignments) {
      if (a.name.value == "key") {
        key = a.value.value;
        keyed = true;
      } else if (const int slot = EdgeSlot(a.name.value); slot >= 0) {
        m_edgeValues.push_back({slot, AddValue(a)});
      }
    }
    for (size_t i = 0; i + 1 < m_operands.size(); ++i) {
      const Operand& from = m_operands[i];
      NodesOf(from, &m_tails);
      NodesOf(m_operands[i + 1], &m_heads);
      // Where every pair is a new edge, a statement that would go beyond the
      // limit is refused before any of its edges is made.
      const uint64_t pairs = uint64_t{m_tails.size()} * m_heads.size();
      if (!m_strict && !keyed && m_graph->edges.size() + pairs > uint64_t(m_limits.arcs))
        throw Refusal{from.at, {}, formats_text::kTooManyArcs, m_limits.arcs};
      for (const uint32_t t : m_tails)
        for (const uint32_t h : m_heads) Edge(g, t, h, from.at, keyed, key);
    }
  }

  void NodesOf(const Operand& o, std::vector<uint32_t>* out) const {
    out->clear();
    if (!o.subgraph) {
      out->assign(m_listed.begin() + o.index, m_listed.begin() + o.index + o.count);
      return;
    }
    *out = m_subs[o.index].members;
    std::sort(out->begin(), out->end());
  }

  void Edge(uint32_t g, uint32_t t, uint32_t h, size_t at, bool keyed, std::string_view key) {
    const auto index = static_cast<uint32_t>(m_graph->edges.size());
    // An edge named by a key is the same edge when named again (either way
    // in an undirected graph). A strict graph has one edge from a node to
    // another: one without a key merges into it (either way in an
    // undirected graph); one with a new key is dropped when the graph it is
    // made in holds such an edge already.
    const uint64_t pair = uint64_t{t} << 32 | h;
    if (keyed) {
      std::string k = std::to_string(m_graph->directed ? t : std::min(t, h)) + ',' +
                      std::to_string(m_graph->directed ? h : std::max(t, h)) + ',';
      k += key;
      const auto [it, added] = m_keyed.try_emplace(std::move(k), index);
      if (!added) return Merge(g, it->second);
      if (m_strict && HoldsPair(g, pair)) {
        m_keyed.erase(it);
        return;
      }
    } else if (m_strict) {
      auto it = m_pairs.find(pair);
      if (it == m_pairs.end() && !m_graph->directed) it = m_pairs.find(uint64_t{h} << 32 | t);
      if (it != m_pairs.end()) return Merge(g, it->second);
    }
    if (m_strict) {
      m_pairs.try_emplace(pair, index);
      JoinPair(g, pair);
    }
    // An edge statement between two lists makes every pair: a short text
    // can ask for more edges than any chain should have.
    if (static_cast<int64_t>(m_graph->edges.size()) >= m_limits.arcs)
      throw Refusal{at, {}, formats_text::kTooManyArcs, m_limits.arcs};
    DotEdge& e = m_graph->edges.emplace_back();
    e.tail = t;
    e.head = h;
    e.at = at;
    for (int a = 0; a < kDotEdgeAttributes; ++a) e.values[a] = Default(g, a, false);
    Apply(e);
  }

  // An edge named again in graph `g` takes the statement's attributes and
  // is in g from then on.
  void Merge(uint32_t g, uint32_t edge) {
    DotEdge& e = m_graph->edges[edge];
    Apply(e);
    if (m_strict) JoinPair(g, uint64_t{e.tail} << 32 | e.head);
  }

  // The (tail, head) pairs of the edges each subgraph holds, for a strict
  // graph; the root holds them all.
  void JoinPair(uint32_t g, uint64_t pair) {
    if (m_subPairs.size() < m_subs.size()) m_subPairs.resize(m_subs.size());
    for (uint32_t s = g; s != 0; s = m_subs[s].parent)
      if (!m_subPairs[s].insert(pair).second) break;
  }
  bool HoldsPair(uint32_t g, uint64_t pair) const {
    if (g == 0) return m_pairs.count(pair) > 0;
    return g < m_subPairs.size() && m_subPairs[g].count(pair) > 0;
  }

  void Apply(DotEdge& e) const {
    for (const auto& [slot, value] : m_edgeValues) e.values[slot] = value;
  }

  void GraphAttribute(uint32_t g, const Assignment& a) {
    if (g == 0 && a.name.value == "bb") m_graph->bb = AddValue(a);
  }

  // An empty value is no value, except for a node's label: label="" is a
  // node without a name, where no label at all names it by its ID.
  uint32_t AddValue(const Assignment& a, bool keepEmpty = false) {
    if (a.value.value.empty() && !keepEmpty) return 0;
    m_graph->values.push_back({a.value.value, a.name.at});
    return static_cast<uint32_t>(m_graph->values.size() - 1);
  }

  static int NodeSlot(std::string_view name) {
    if (name == "label") return kDotLabel;
    if (name == "shape") return kDotShape;
    if (name == "style") return kDotStyle;
    if (name == "pos") return kDotPos;
    return -1;
  }
  static int EdgeSlot(std::string_view name) {
    if (name == "probability") return kDotProbability;
    if (name == "label") return kDotEdgeLabel;
    if (name == "variable") return kDotVariable;
    if (name == "color") return kDotColor;
    return -1;
  }

  std::string_view m_text;
  DotGraph* m_graph;
  Lexer m_lexer;
  ImportLimits m_limits;
  Token m_tok;
  bool m_strict = false;
  std::vector<Sub> m_subs;
  std::unordered_map<std::string_view, uint32_t> m_ids;
  std::unordered_set<uint64_t> m_membership;
  std::unordered_map<std::string, uint32_t> m_namedSubs;
  std::unordered_map<uint64_t, uint32_t> m_pairs;
  std::vector<std::unordered_set<uint64_t>> m_subPairs;
  std::unordered_map<std::string, uint32_t> m_keyed;
  // The statement being read.
  std::vector<Assignment> m_assignments;
  std::vector<Operand> m_operands;
  std::vector<uint32_t> m_listed;  // the nodes of the statement's lists
  std::vector<std::pair<int, uint32_t>> m_edgeValues;
  std::vector<uint32_t> m_tails, m_heads;
};

}  // namespace

bool ReadDotGraph(std::string_view text, DotGraph* graph, FormatError* error,
                  const ImportLimits& limits) {
  *graph = DotGraph();
  try {
    Parser(text, graph, limits).Run();
    return true;
  } catch (const Refusal& r) {
    *graph = DotGraph();
    const QString message =
        r.limitText ? Text(r.limitText).arg(r.limit)
                    : Text(formats_text::kDotSyntax).arg(QString::fromStdString(r.message));
    *error = ErrorAt(text, r.at, message);
    return false;
  }
}
