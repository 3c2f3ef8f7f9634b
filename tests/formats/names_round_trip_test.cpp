// Names through every format and back: what a format holds comes back as it
// was, initial states included, and what it cannot hold is refused with a
// message instead of being written in a form its own reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_formats.h"
#include "formats_fixtures.h"

namespace {

using namespace std::literals;

struct NameCase {
  const char* what;
  std::string name;
};

const NameCase kNames[] = {
    {"unnamed", ""},
    {"backslashes", "a\\b\\"},
    {"backslash and n", "not\\na break"},
    {"a label escape", "\\N"},
    {"line break", "two\nlines"},
    {"carriage return", "cr\rhere"},
    {"CR LF", "a\r\nb"},
    {"NUL", "nul\0inside"s},
    {"quotes", "say \"hi\""},
    {"spaces", "two words"},
    {"leading space", " lead"},
    {"trailing space", "trail "},
    {"comma and semicolon", "a,b;c\td"},
    {"the initial column's title", "initial"},
    {"Japanese", "状態ｶﾅ"},
    {"emoji", "😀"},
};

// An initial state named by the case, another state, a comment of the same
// name and an arc whose variable has that name.
CNetwork ChainNamed(const std::string& name) {
  return Build({{NODE_INITIAL, name, {40, 40}},
                {NODE_STATE, "other", {140, 40}},
                {NODE_COMMENT, name, {40, 140}}},
               {{0, 1, 0.5, name}, {1, 0, 1.0}});
}

bool HoldsNul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

TEST(NamesRoundTrip, EveryFormatGivesBackTheNamesItWrote) {
  for (const NameCase& c : kNames) {
    const CNetwork net = ChainNamed(c.name);
    COptionDlg settings;
    for (const ChainFormat& format : ChainFormats()) {
      const std::string f = format.name;
      SCOPED_TRACE(f + ", " + c.what);
      const ExportResult written = format.write({net, settings, 1.0, {}});
      // Names are not written in PRISM's files; JSON escapes a NUL; the
      // others are text that cannot hold one.
      if (HoldsNul(c.name) && f != "prism" && f != "json") {
        EXPECT_FALSE(written.Ok());
        EXPECT_TRUE(written.files.empty());
        EXPECT_TRUE(written.error.contains(QStringLiteral("「nul\\x00inside」")))
            << written.error.toStdString();
        continue;
      }
      ASSERT_TRUE(written.Ok()) << written.error.toStdString();
      const QByteArray labels = Exported(written, 1);
      const SiblingReader sibling = [&labels](const QString&) -> std::optional<QByteArray> {
        if (labels.isEmpty()) return std::nullopt;
        return labels;
      };
      ImportResult read = format.read(Exported(written), sibling, {});
      ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();

      std::vector<CNetNode> nodes;
      for (const NodeEntry& e : read.chain->network.Nodes()) nodes.push_back(e.m_node);
      const bool comments = f == "dot" || f == "json";
      ASSERT_EQ(nodes.size(), comments ? 3u : 2u);
      EXPECT_EQ(nodes[0].m_kind, NODE_INITIAL);
      EXPECT_EQ(nodes[1].m_kind, NODE_STATE);
      EXPECT_EQ(nodes[0].m_name, f == "prism" ? "0" : c.name);
      EXPECT_EQ(nodes[1].m_name, f == "prism" ? "1" : "other");
      if (comments) {
        EXPECT_EQ(nodes[2].m_kind, NODE_COMMENT);
        EXPECT_EQ(nodes[2].m_name, c.name);
        EXPECT_EQ(read.chain->network.Arcs().begin()->m_arc.m_var, c.name);
      }
      // And written again, the same bytes.
      const ExportResult again = format.write({read.chain->network, read.chain->settings, 1.0, {}});
      ASSERT_EQ(again.files.size(), written.files.size());
      for (size_t k = 0; k < written.files.size(); ++k)
        EXPECT_EQ(again.files[k].bytes.toStdString(), written.files[k].bytes.toStdString());
    }
  }
}

// States drawn in the editor have no name; DOT gives each an ID of its own
// ("s0") and writes the empty name as its label.
TEST(NamesRoundTrip, DotKeepsUnnamedStatesAndCommentsUnnamed) {
  const CNetwork net =
      Build({{NODE_STATE, "", {10, 10}}, {NODE_STATE, "", {60, 10}}, {NODE_COMMENT, "", {10, 60}}},
            {{0, 1, 0.25}});
  const ExportResult dot = WriteDot({net, COptionDlg()});
  ASSERT_TRUE(dot.Ok());
  EXPECT_TRUE(Exported(dot).contains("s0 [label=\"\""));
  const ImportResult read = ReadDot(Exported(dot));
  ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();
  for (const NodeEntry& e : read.chain->network.Nodes()) EXPECT_EQ(e.m_node.m_name, "");
  // Without a label, a node is still named by its ID.
  const ImportResult plain = ReadDot("digraph { a -> b [label=1] }");
  ASSERT_TRUE(plain.Ok());
  EXPECT_EQ(plain.chain->network.Nodes().begin()->m_node.m_name, "a");
}

// The CSV files carry the initial states in a column of their own, only when
// there are any: the files of chains without one stay as they were.
TEST(NamesRoundTrip, CsvWritesTheInitialStatesInAColumn) {
  // B is initial and keeps nothing: its only arc goes to a comment.
  const CNetwork net = Build({{NODE_INITIAL, "A", {}},
                              {NODE_INITIAL, "B", {}},
                              {NODE_STATE, "C", {}},
                              {NODE_COMMENT, "note", {}}},
                             {{0, 2, 0.5}, {1, 3, 1.0}});
  const COptionDlg settings;
  EXPECT_EQ(Exported(WriteEdgesCsv({net, settings})).toStdString(),
            "from,to,probability,initial\nA,A,0.5,1\nA,C,0.5,1\nB,B,0,1\nC,C,1,0\n");
  EXPECT_EQ(Exported(WriteMatrixCsv({net, settings})).toStdString(),
            ",A,B,C,initial\nA,0.5,0,0.5,1\nB,0,0,0,1\nC,0,0,1,0\n");
  for (const ExportResult& csv :
       {WriteEdgesCsv({net, settings}), WriteMatrixCsv({net, settings})}) {
    // Read as the editor reads a ".csv": the contents tell which it is.
    const ImportResult read = ReadCsv(Exported(csv));
    ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();
    std::vector<int32_t> kinds;
    for (const NodeEntry& e : read.chain->network.Nodes()) kinds.push_back(e.m_node.m_kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{NODE_INITIAL, NODE_INITIAL, NODE_STATE}));
  }
  const CNetwork none = Build({{NODE_STATE, "A", {}}, {NODE_STATE, "B", {}}}, {{0, 1, 1.0}});
  EXPECT_EQ(Exported(WriteEdgesCsv({none, settings})).toStdString(),
            "from,to,probability\nA,B,1\nB,B,1\n");
  EXPECT_EQ(Exported(WriteMatrixCsv({none, settings})).toStdString(), ",A,B\nA,0,1\nB,0,1\n");
}

// A kind other than a state's, an initial state's and a comment's (a ".net"
// file can hold one) is refused by JSON both ways: the reader refuses it, so
// the writer does not write it.
TEST(NamesRoundTrip, OddKindsAreRefusedBothWays) {
  for (const int32_t kind : {-1, 3, 7}) {
    const CNetwork net = Build({{NODE_STATE, "A", {}}, {kind, "odd", {}}}, {{0, 1, 1.0}});
    const ExportResult json = WriteJson({net, COptionDlg()});
    EXPECT_FALSE(json.Ok()) << kind;
    EXPECT_TRUE(json.files.empty());
    EXPECT_EQ(json.error.toStdString(),
              "ﾉｰﾄﾞ 1 の種類 " + std::to_string(kind) +
                  " は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれでもないため書き出せません。");
    const ImportResult read = ReadJson(
        QByteArray::fromStdString("{\"nodes\": [{\"kind\": " + std::to_string(kind) + "}]}"));
    EXPECT_FALSE(read.Ok()) << kind;
  }
}

}  // namespace
