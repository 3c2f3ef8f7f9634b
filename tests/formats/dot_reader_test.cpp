// The DOT reader against Graphviz's own parser: what Graphviz leaves in its
// graph for the attributes a chain is made of, on a table of texts and on
// seeded random ones, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <cgraph.h>

#include "chain_formats.h"
#include "dot_reader.h"
#include "graphviz_session.h"

// Graphviz's scanner keeps what it did not read of one text (what follows
// the graph, an unterminated comment) and reads it first in the next one;
// this starts it afresh. Exported by libcgraph, not declared in its headers.
extern "C" int aaglex_destroy(void);

namespace {

// A graph as both readers leave it: ids and attribute values as strings
// ("" when unset), nodes and edges in the order they were made.
struct Seen {
  struct Node {
    std::string id;
    std::array<std::string, kDotNodeAttributes> values;
    bool operator==(const Node&) const = default;
  };
  struct Edge {
    std::string tail, head;
    std::array<std::string, kDotEdgeAttributes> values;
    bool operator==(const Edge&) const = default;
  };
  bool ok = false;
  bool directed = false;
  std::string bb;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  if (!s.ok) {
    *os << "refused";
    return;
  }
  *os << (s.directed ? "digraph" : "graph") << " bb=[" << s.bb << "]\n";
  for (const Seen::Node& n : s.nodes)
    *os << "  node " << n.id << " [" << n.values[0] << "|" << n.values[1] << "|" << n.values[2]
        << "|" << n.values[3] << "]\n";
  for (const Seen::Edge& e : s.edges)
    *os << "  edge " << e.tail << " -> " << e.head << " [" << e.values[0] << "|" << e.values[1]
        << "|" << e.values[2] << "|" << e.values[3] << "]\n";
}

constexpr const char* kNodeNames[kDotNodeAttributes] = {"label", "shape", "style", "pos"};
constexpr const char* kEdgeNames[kDotEdgeAttributes] = {"probability", "label", "variable",
                                                        "color"};

// What the import read through Graphviz before it had a reader of its own.
Seen ByGraphviz(const std::string& text) {
  GraphvizSession session;  // gathers Graphviz's messages instead of printing them
  Seen s;
  Agraph_t* g = agmemread(text.c_str());
  aaglex_destroy();
  if (!g) return s;
  s.ok = true;
  s.directed = agisdirected(g);
  const auto value = [g](void* object, int kind, const char* name) -> std::string {
    Agsym_t* sym = agattr(g, kind, const_cast<char*>(name), nullptr);
    const char* v = sym ? agxget(object, sym) : nullptr;
    return v ? v : "";
  };
  s.bb = value(g, AGRAPH, "bb");
  std::vector<Agedge_t*> edges;
  for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
    Seen::Node& node = s.nodes.emplace_back();
    node.id = agnameof(n);
    for (int a = 0; a < kDotNodeAttributes; ++a) node.values[a] = value(n, AGNODE, kNodeNames[a]);
    // Once its layout has run in the process, Graphviz gives every node of
    // the graphs it reads later the label "\N" by default; the import takes
    // "\N" and no label alike as the node's name.
    if (node.values[kDotLabel] == "\\N") node.values[kDotLabel].clear();
    for (Agedge_t* e = agfstout(g, n); e; e = agnxtout(g, e)) edges.push_back(e);
  }
  std::sort(edges.begin(), edges.end(),
            [](Agedge_t* a, Agedge_t* b) { return AGSEQ(a) < AGSEQ(b); });
  for (Agedge_t* e : edges) {
    Seen::Edge& edge = s.edges.emplace_back();
    edge.tail = agnameof(agtail(e));
    edge.head = agnameof(aghead(e));
    for (int a = 0; a < kDotEdgeAttributes; ++a) edge.values[a] = value(e, AGEDGE, kEdgeNames[a]);
  }
  agclose(g);
  return s;
}

Seen ByReader(const std::string& text) {
  Seen s;
  DotGraph g;
  FormatError error;
  if (!ReadDotGraph(text, &g, &error)) {
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_GT(error.line, 0);
    return s;
  }
  s.ok = true;
  s.directed = g.directed;
  s.bb = g.Value(g.bb).text;
  for (const DotNode& n : g.nodes) {
    Seen::Node& node = s.nodes.emplace_back();
    node.id = n.id;
    for (int a = 0; a < kDotNodeAttributes; ++a) node.values[a] = g.Value(n.values[a]).text;
    if (node.values[kDotLabel] == "\\N") node.values[kDotLabel].clear();
  }
  for (const DotEdge& e : g.edges) {
    Seen::Edge& edge = s.edges.emplace_back();
    edge.tail = g.nodes[e.tail].id;
    edge.head = g.nodes[e.head].id;
    for (int a = 0; a < kDotEdgeAttributes; ++a) edge.values[a] = g.Value(e.values[a]).text;
  }
  return s;
}

// Every part of the language, and the attribute rules that decide labels,
// shapes and styles. Graphviz decides what each should give.
const char* const kTexts[] = {
    // Header, keywords in any case, IDs of every kind.
    "digraph { a -> b }",
    "DiGraph G { NODE [shape=box]; a; Subgraph s {b} EDGE [label=1]; a -> b }",
    "strict digraph \"g\" { a -> b }",
    "graph { a -- b }",
    "digraph { é -> _x1 -> 12 -> -2.5 -> .5 -> 3. }",
    "digraph { 1a -> 1.2.3 }",
    "digraph { a [label=\"x\\\"y\", shape=\"pl\\\nain\"]; b [label=\"p\\\\\"] }",
    "digraph { a [label=\"\\N\\n\\l\\r\"]; \"node\" -> b }",
    "digraph { \"a\" + \"b\" -> c [label=\"1\" + \"2\" + \"3\"] }",
    "digraph { a [label=<x<b>y</b>>]; <h> -> b }",
    "digraph { a [label=\"two\nlines\"] }",
    "digraph { a [label=\"\n\"]; b [label=\"\n\n\"]; c [label=\"a\\\"\n\\\"b\\\\\n\"];"
    " d [label=\"\\x\n\\y\\\n\"]; \"\n\" -> e [label=<\n>] }",
    "sTrIcT DIGRAPH { aé1 -> 名前; a\tb\fc\vd }",
    "digraph{a->b->-1;\"x\"+\"y\"->a}",
    "digraph {\r\n a -> b [label=\"x\\\r\ny\"]\r\n c [label=\"p\\\nq\"]\r\n}",
    "digraph { a [label=\"x\\\\\"]; b [label=\"\\\\\\\"\"] }",
    "digraph { \"bb\" = \"1,2,3,4\"; a [\"label\"=<l>] }",
    // Comments.
    "digraph { a /* x */-> b # comment\n -> c // d\n [label=1]\n#x\n}",
    "/* before */ digraph { a -> b /* c -> d */ e // f -> g\n h # i -> j\n k }",
    "# line\ndigraph { a }",
    // Statements and separators.
    "digraph { a; b; c }",
    "digraph { a b c }",
    "digraph { a [label=1 shape=x; style=y,pos=z] [label=2]; b [] }",
    "digraph { a [ label = x , ] }",
    "digraph { node m = [label=1]; edge \"e\" = [label=2] [color=c]; a -> b; graph g = [bb=1] }",
    "digraph { x = y; bb = \"1,2,3,4\"; graph [bb=\"0,0,5,5\"] [bb=\"0,0,9,9\"] }",
    "digraph { a -> b } trailing { text",
    "digraph { a -> b; }; /* unterminated",
    // Edges: chains, subgraph operands, ports, order.
    "digraph { a -> b -> c [label=1]; c -> a }",
    "digraph { a -> {b c} -> {d e} [probability=0.5] }",
    "digraph { {c b} -> x; b -> {c a} }",
    "digraph { b; c; {c b} -> x }",
    "digraph { {a {b}} -> c; subgraph s { d } -> e }",
    "digraph { a -> subgraph s { b c } -> d; subgraph s { f } e -> subgraph s { } }",
    "digraph { a:p -> b:q:ne [label=1]; c:\"x\":sw }",
    "digraph { c; a; a, c -> x -> c, a; a:p, b:q:n -> x; a, a -> b; d, e [shape=box] }",
    "digraph { a -> a; a -> b; a -> b [color=red] }",
    "digraph { a -> b [key=1 label=x]; a -> b [key=1 label=y]; a -> b [key=2] }",
    "strict digraph { a -> b [label=1, color=x]; b -> a; a -> b [label=2]; a -> a; a -> a }",
    "strict digraph { edge [label=d]; a -> b; edge [label=e]; a -> b [color=c] }",
    "strict digraph { a -> b [key=1]; a -> b [key=2, label=k]; a -> b [key=1, color=c] }",
    "strict digraph { a -> b; a -> b [key=1, label=k]; b -> a [key=1]; b -> a [label=l] }",
    "strict digraph { a -> b; subgraph { a -> b [key=1, label=k] } }",
    "digraph { a\fb }",
    "digraph { edge [label=x] subgraph s { a -> b } edge [label=y] subgraph s { c -> d } }",
    "digraph { subgraph { a } [shape=box] b }",
    // Defaults: before and after objects, at the root and in subgraphs.
    "digraph { a; b; node [label=y]; c }",
    "digraph { a [label=x]; b; node [label=y]; c; node [label=z]; d }",
    "digraph { a; subgraph s { node [shape=plaintext]; b } c; subgraph s { d } }",
    "digraph { subgraph s { }; node [shape=box]; subgraph s { a } }",
    "digraph { subgraph s { node [shape=circle] }; node [shape=box]; subgraph s { a } b }",
    "digraph { a; subgraph { a; node [shape=box]; a [style=filled] } }",
    "digraph { a; subgraph { node [label=q]; b -> c; a -> d } e }",
    "digraph { a -> b [label=1]; edge [label=2]; subgraph { edge [label=3]; c -> d } e -> f }",
    "digraph { node [style=filled]; subgraph { node [style=\"\"]; a } b; {c} [label=1] }",
    "digraph { subgraph { subgraph { node [pos=\"1,2\"] } a } subgraph { b } }",
    "digraph { a -> {node [shape=none]; b} }",
    "digraph { edge [probability=0.5]; a -> b [probability=\"\"]; c -> d }",
    "digraph { graph [bb=\"1\"]; subgraph { bb=\"2\" } }",
    "digraph { subgraph { bb=\"2\" } }",
    // Refused.
    "",
    "  // only a comment\n",
    "digraph {",
    "digraph { a -- b }",
    "graph { a -> b }",
    "digraph x y { }",
    "digraph { a -> }",
    "digraph { a -> b -> ; }",
    "digraph { ;; a }",
    "digraph { a [label=x;;] }",
    "digraph { a [label] }",
    "digraph { a [label=] }",
    "digraph { a [node=1] }",
    "digraph { a [label=node] }",
    "digraph { node -> b }",
    "digraph { graph; }",
    "digraph { node m [label=1] }",
    "digraph { node m = }",
    "digraph { = b }",
    "digraph { a -> \"b\" + c }",
    "digraph { a: -> b }",
    "digraph { a -> b:c:d:e }",
    "digraph { subgraph s {b}; subgraph s; c }",
    "digraph { subgraph a b }",
    "digraph { a [label=\"unterminated] }",
    "digraph { a /* unterminated }",
    "digraph { a [label=<x] }",
    "digraph { - }",
    "digraph { a.b }",
    "digraph { a ,, b }",
    "digraph { , a }",
    "digraph { a [label=1], b }",
    "digraph { {a}, b }",
    "digraph { a, {b} }",
    "digraph { a -> -b }",
    "digraph { a -/* x */> b }",
    "digraph { a@b }",
    "digraph { strict -> b }",
    "{ a }",
};

TEST(DotReader, ReadsEachPartOfTheLanguageAsGraphvizDoes) {
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ByReader(text), ByGraphviz(text));
  }
}

// Random texts of a few statements that mix the language's parts; one in
// eight has a token dropped, doubled or a stray character put in.
class RandomDot {
 public:
  explicit RandomDot(uint32_t seed) : m_random(seed) {}

  std::string Next() {
    m_tokens.clear();
    m_directed = Pick(8) != 0;
    m_strict = Pick(4) == 0;
    if (m_strict) m_tokens.push_back(Pick(2) ? "strict" : "STRICT");
    m_tokens.push_back(m_directed ? "digraph" : "graph");
    if (Pick(3) == 0) m_tokens.push_back(Id());
    m_tokens.push_back("{");
    Statements(0);
    m_tokens.push_back("}");
    if (Pick(8) == 0) Break();
    std::string text;
    for (const std::string& t : m_tokens) {
      text += t;
      static const char* const kGaps[] = {" ", "\n", "  ", " /* c */ ", " // c\n", "\n# c\n"};
      text += kGaps[Pick(8) < 6 ? Pick(2) : Pick(6)];
    }
    return text;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

  std::string Id() {
    static const char* const kIds[] = {"a",          "b",        "c",      "n1",    "_x",
                                       "12",         "-3.5",     ".5",     "\"a\"", "\"q r\"",
                                       "\"a\\\"b\"", "\"node\"", "<h<i>>", "é",     "\"s\" + \"t\"",
                                       "\"l\\\nm\"", "B",        "\"\""};
    return kIds[Pick(std::size(kIds))];
  }

  std::string Value(const std::string& name) {
    if (name == "pos") return Pick(2) ? "\"1,2\"" : "\"3,4!\"";
    if (name == "shape") return Pick(2) ? "plaintext" : "box";
    if (name == "style") return Pick(2) ? "filled" : "\"bold,filled\"";
    if (name == "key") return Pick(2) ? "1" : "2";
    static const char* const kValues[] = {"x",       "0.5", "\"0.25\"",    "\"\"",
                                          "\"\\N\"", "<b>", "\"#FF0000\"", "\"a\" + \"b\""};
    return kValues[Pick(std::size(kValues))];
  }

  void Attributes(bool edge) {
    static const char* const kNode[] = {"label", "shape", "style", "pos", "color"};
    // Keys of a strict graph's edges in subgraphs can leave Graphviz with
    // two edges between the same nodes, which the import refuses as a
    // duplicate either way; the reader does not follow which it keeps.
    static const char* const kEdge[] = {"probability", "label",  "variable",
                                        "color",       "weight", "key"};
    const int lists = 1 + Pick(2);
    for (int l = 0; l < lists; ++l) {
      m_tokens.push_back("[");
      const int n = Pick(3);
      for (int i = 0; i < n; ++i) {
        const std::string name = edge ? kEdge[Pick(m_strict ? 5 : 6)] : kNode[Pick(5)];
        m_tokens.push_back(name);
        m_tokens.push_back("=");
        m_tokens.push_back(Value(name));
        if (Pick(2)) m_tokens.push_back(Pick(2) ? "," : ";");
      }
      m_tokens.push_back("]");
    }
  }

  void Subgraph(int depth) {
    const int how = Pick(3);
    if (how > 0) m_tokens.push_back("subgraph");
    if (how == 2) m_tokens.push_back(Pick(2) ? "s" : "t");
    m_tokens.push_back("{");
    if (depth < 3) Statements(depth + 1);
    m_tokens.push_back("}");
  }

  void Operand(int depth) {
    if (Pick(5) == 0) {
      Subgraph(depth);
      return;
    }
    m_tokens.push_back(Id());
    if (Pick(10) == 0) {
      m_tokens.push_back(":");
      m_tokens.push_back("p");
    }
    if (Pick(8) == 0) {
      m_tokens.push_back(",");
      m_tokens.push_back(Id());
    }
  }

  void Statements(int depth) {
    const int n = depth == 0 ? 2 + Pick(8) : Pick(4);
    for (int i = 0; i < n; ++i) {
      switch (Pick(7)) {
        case 0:
          m_tokens.push_back(Pick(2) ? "node" : "Node");
          Attributes(false);
          break;
        case 1:
          m_tokens.push_back(Pick(2) ? "edge" : "EDGE");
          Attributes(true);
          break;
        case 2:
          if (Pick(2)) {
            m_tokens.push_back("graph");
            m_tokens.push_back("[");
            m_tokens.push_back("bb");
            m_tokens.push_back("=");
            m_tokens.push_back(Pick(2) ? "\"0,0,9,9\"" : "\"1,2\"");
            m_tokens.push_back("]");
          } else {
            m_tokens.push_back(Pick(2) ? "bb" : "x");
            m_tokens.push_back("=");
            m_tokens.push_back("\"0,0,5,5\"");
          }
          break;
        case 3:
          Operand(depth);
          if (Pick(2)) Attributes(false);
          break;
        default: {
          Operand(depth);
          const int arrows = 1 + Pick(2);
          for (int k = 0; k < arrows; ++k) {
            m_tokens.push_back(m_directed ? "->" : "--");
            Operand(depth);
          }
          if (Pick(3)) Attributes(true);
        }
      }
      if (Pick(2)) m_tokens.push_back(";");
    }
  }

  void Break() {
    const size_t at = static_cast<size_t>(Pick(static_cast<int>(m_tokens.size())));
    switch (Pick(3)) {
      case 0:
        m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 1:
        m_tokens.insert(m_tokens.begin() + static_cast<std::ptrdiff_t>(at), m_tokens[at]);
        break;
      default: {
        static const char* const kStray[] = {"{", "}", "[", "]", "=",  ";",  ",",  ":",
                                             "+", "-", "<", ">", "\"", "->", "--", "@"};
        m_tokens.insert(m_tokens.begin() + static_cast<std::ptrdiff_t>(at), kStray[Pick(16)]);
      }
    }
  }

  std::mt19937 m_random;
  std::vector<std::string> m_tokens;
  bool m_directed = true;
  bool m_strict = false;
};

TEST(DotReader, ReadsRandomTextsAsGraphvizDoes) {
  RandomDot random(20240611);
  int refused = 0, read = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random.Next();
    const Seen expected = ByGraphviz(text);
    const Seen seen = ByReader(text);
    // The import refuses an undirected graph whatever it holds: for those,
    // only whether the text is read at all counts (a strict one with keys
    // and subgraphs merges its edges in ways not followed here).
    if (!expected.directed || !seen.directed) {
      ASSERT_EQ(seen.ok, expected.ok) << text;
      ASSERT_EQ(seen.directed, expected.directed) << text;
    } else {
      ASSERT_EQ(seen, expected) << text;
    }
    (expected.ok ? read : refused) += 1;
  }
  // The generator reaches both sides.
  EXPECT_GT(read, 1000);
  EXPECT_GT(refused, 100);
}

// Messages of the refusals Graphviz's own messages did not cover, and the
// places the reader now knows.
TEST(DotReader, SyntaxErrorsNameTheLineAndTheToken) {
  struct Case {
    std::string text;
    int line, column;
    const char* message;
  };
  const std::string deep = "digraph {" + std::string(kDotMaxNesting + 1, '{');
  const Case cases[] = {
      {"digraph {\n  a -> b\n", 3, 1, "syntax error in line 3"},
      {"digraph {\n  a -- b\n}", 2, 5, "syntax error in line 2 near '--'"},
      {"graph {\n  a -> b\n}", 2, 5, "syntax error in line 2 near '->'"},
      {"digraph { a ->\n \"b\" \"c\" = }", 2, 12, "syntax error in line 2 near '}'"},
      {"digraph x \"y\" {}", 1, 11, "syntax error in line 1 near '\"'"},
      {"digraph {\n a [label=\"x\n] }", 2, 11,
       "syntax error in line 2 scanning a quoted string (missing endquote?)"},
      {"digraph {\n a /* x", 2, 4,
       "syntax error in line 2 scanning a /*...*/ comment (missing '*/'?)"},
      {"digraph { a [label=<x<y>] }", 1, 20,
       "syntax error in line 1 scanning a HTML string (missing '>'? bad nesting?)"},
      {deep, 1, 10 + kDotMaxNesting,
       "syntax error in line 1 near '{': subgraphs nested more than 200 deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const ImportResult r = ReadDot(QByteArray::fromStdString(c.text));
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.error.message.toStdString(),
              "DOT の構文が正しくありません: " + std::string(c.message));
    EXPECT_EQ(r.error.line, c.line);
    EXPECT_EQ(r.error.column, c.column);
  }
}

// Nesting far beyond the limit is refused rather than read on the stack.
TEST(DotReader, DeepNestingIsRefusedWithoutOverflowingTheStack) {
  std::string text = "digraph { a -> ";
  for (int i = 0; i < 1000000; ++i) text += "{";
  EXPECT_FALSE(ReadDot(QByteArray::fromStdString(text)).Ok());
}

// What the import makes of the values: names from labels, kinds, places,
// arcs from probability or label; errors placed at what they are about.
TEST(DotReader, ValuesBecomeTheChain) {
  const std::string text =
      "digraph {\n"
      "  node [style=filled];\n"
      "  s0 [label=\"\\N: \\\"in\\\"\\nx\\\\y\", pos=\"10,20!\"];\n"
      "  node [style=\"\"];\n"
      "  {s1 [pos=\"30,40\"]} -> s0 [probability=0.25, label=9, variable=v, color=\"#102030\"];\n"
      "  note [shape=plain, label=\"n\", pos=\"0,0\"];\n"
      "  s0 -> s1 [label=\"0.5\"]; s0 -> s0 [label=1];\n"
      "}\n";
  ImportResult r = ReadDot(QByteArray::fromStdString(text));
  ASSERT_TRUE(r.Ok()) << r.error.Text().toStdString();
  const CNetwork& net = r.chain->network;
  std::vector<const CNetNode*> nodes;
  for (const NodeEntry& e : net.Nodes()) nodes.push_back(&e.m_node);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0]->m_name, "s0: \"in\"\nx\\y");
  EXPECT_EQ(nodes[0]->m_kind, NODE_INITIAL);
  EXPECT_EQ(nodes[1]->m_name, "s1");
  EXPECT_EQ(nodes[1]->m_kind, NODE_STATE);
  EXPECT_EQ(nodes[2]->m_kind, NODE_COMMENT);
  // y points down from the top of the placed nodes' bounds, 40 around.
  EXPECT_EQ(nodes[0]->m_pos.x, 50);
  EXPECT_EQ(nodes[0]->m_pos.y, 60);
  EXPECT_EQ(nodes[1]->m_pos.x, 70);
  EXPECT_EQ(nodes[1]->m_pos.y, 40);
  std::vector<const CNetArc*> arcs;
  for (const ArcEntry& a : net.Arcs()) arcs.push_back(&a.m_arc);
  ASSERT_EQ(arcs.size(), 2u);  // the loop is the remainder
  EXPECT_EQ(arcs[0]->m_prob, 0.25);
  EXPECT_EQ(arcs[0]->m_var, "v");
  EXPECT_EQ(arcs[0]->m_color, 0x302010);
  EXPECT_EQ(arcs[1]->m_prob, 0.5);
  EXPECT_EQ(arcs[1]->m_color, 0);

  // A default's bad value is placed where the default was written.
  r = ReadDot("digraph {\n  edge [label=half];\n  a -> b;\n}\n");
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.error.line, 2);
  EXPECT_EQ(r.error.column, 9);
  // A duplicate made by a subgraph operand is placed at that operand.
  r = ReadDot("digraph {\n  a -> b [label=1];\n  a -> {c b} [label=1];\n}\n");
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.error.line, 3);
  EXPECT_EQ(r.error.column, 3);
}

}  // namespace
