// Export, import and export again: the formats keep what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "chain_formats.h"
#include "formats_fixtures.h"
#include "network_file.h"
#include "propagate.h"
#include "wendrel_doc.h"

namespace {

// Every kind of record the ".net" file holds, with the awkward values:
// texts with quotes, line breaks, a NUL, characters code page 932 cannot
// hold; negative places; colours with a high byte; probabilities that are
// not finite, a negative zero, a loop and arcs touching comments. (A kind
// other than those of a state, an initial state and a comment is refused
// by JSON: see OddKindsAreRefusedBothWays.)
void FillEverything(CWendrelDoc& doc) {
  // Arcs name their ends by position in the node list, so {5, 3, ...} runs from the unnamed state
  // to the comment with the NUL. That comment's text is given its length, 3 + 1 + 6 = 10, because
  // a string built from the bare literal would stop at the NUL. The lowest int is written as a
  // subtraction because 2147483648 does not fit an int.
  doc.GetNetwork() =
      Build({{NODE_INITIAL, "A", {100, 50}},
             {NODE_STATE, "状態 \"B\"\\ ｶﾅ", {-20, 400}},
             {NODE_COMMENT, "line one\nline two\ttab", {5, 5}},
             {NODE_COMMENT, std::string("nul\0inside", 10), {2147483647, -2147483647 - 1}},
             {NODE_STATE, "😀", {0, 0}},
             {NODE_STATE, "", {30, 30}}},
            {{0, 1, 0.1, "p", 0x00FF8040},
             {1, 0, std::numeric_limits<double>::quiet_NaN(), "", -1},
             {1, 4, std::numeric_limits<double>::infinity(), "q r"},
             {4, 1, -std::numeric_limits<double>::infinity()},
             {4, 4, 0.25},
             {2, 0, -0.0},
             {0, 2, 1e-300},
             {5, 3, 2.5e+300, "", 0x7FFFFFFF}});
  COptionDlg& s = doc.Settings();
  s.m_bitmapPath = "bg \"picture\".bmp";
  // The largest unsigned 32-bit value: a path through a signed int or a float would not bring it
  // back.
  s.m_width = 4294967295u;
  s.m_height = 7;
  s.m_variablesText = "p 0.1\nq r\t0.2";
  s.m_defaultProb = "";
  s.m_showArcInfo = 0;
  s.m_showNodeInfo = -5;
  // The double next above 0.3: it takes 17 significant digits to write, and with fewer it would
  // come back as 0.3.
  doc.SetZoom(0.30000000000000004);
  doc.SetWindowRect({-10, 20, 630, 520});
}

TEST(RoundTrip, NetThroughJsonKeepsEveryByte) {
  CWendrelDoc original;
  FillEverything(original);
  const QByteArray net = original.SaveToBuffer();

  // Zoom and window go along here because the ".net" bytes compared below come from a document
  // that has both set.
  const ChainToExport chain{original.GetNetwork(), original.Settings(), original.GetZoom(),
                            original.WindowRect()};
  const ExportResult json = WriteJson(chain);
  ASSERT_TRUE(json.Ok());
  ImportResult read = ReadJson(Exported(json));
  ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();
  EXPECT_TRUE(read.chain->warnings.size() == 1);  // rows that are not probabilities

  CDocumentContents contents = TakeDocumentContents(*read.chain);
  CWendrelDoc copy;
  copy.NewFromContents(contents);
  // Bytes are compared instead of numbers: a NaN is unequal even to itself, and -0.0 would pass
  // for 0.0. Hex keeps a mismatch in binary data readable.
  EXPECT_EQ(copy.SaveToBuffer().toHex(), net.toHex());

  // And the JSON itself comes out the same.
  const ExportResult again =
      WriteJson({copy.GetNetwork(), copy.Settings(), copy.GetZoom(), copy.WindowRect()});
  EXPECT_EQ(Exported(again).toStdString(), Exported(json).toStdString());
}

// A chain every matrix-like format holds completely: named states, places
// where the format has them, rows that sum to 1.
CNetwork NamedChain(int32_t firstKind) {
  // D's arc is too small to show in its remainder, since 1 - 1e-17 rounds to 1; it survives only
  // if the arc itself is written. The comma and the quotes in the names force the CSV writers to
  // quote.
  return Build({{firstKind, "A", {40, 40}},
                {NODE_STATE, "B, the second", {140, 40}},
                {NODE_STATE, "C \"quoted\"", {40, 140}},
                {NODE_STATE, "D", {140, 140}}},
               {{0, 1, 0.5},
                {0, 2, 0.25},
                {1, 3, 1.0},
                {2, 0, 0.1},
                {2, 1, 0.2},
                {2, 3, 0.30000000000000004},
                {3, 0, 1e-17}});
}

TEST(RoundTrip, EveryFormatReadsBackWhatItWrote) {
  // Both kinds are needed because the output differs in form: the CSV files, for instance, get
  // their "initial" column only when there is an initial state.
  for (const int32_t kind : {NODE_INITIAL, NODE_STATE}) {
    const CNetwork net = NamedChain(kind);
    COptionDlg settings;
    for (const ChainFormat& format : ChainFormats()) {
      SCOPED_TRACE(std::string(format.name) + (kind == NODE_INITIAL ? " with" : " without") +
                   " an initial state");
      const ExportResult first = format.write({net, settings, 1.0, {}});
      ASSERT_TRUE(first.Ok());
      EXPECT_TRUE(first.warnings.isEmpty());
      // PRISM's labels come from the file beside.
      const QByteArray labels = Exported(first, 1);
      // Stands in for the folder of the file: it hands over the labels when asked for "lab" and
      // reports every other companion, or empty labels, as absent.
      const SiblingReader sibling = [&labels](const QString& ext) -> std::optional<QByteArray> {
        if (ext == QLatin1String("lab") && !labels.isEmpty()) return labels;
        return std::nullopt;
      };
      ImportResult read = format.read(Exported(first), sibling, {});
      ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();
      // The two exports are compared, not the two networks, because a format may drop what it
      // cannot hold: PRISM gives A back as "0", yet must write the same files again.
      const ExportResult second =
          format.write({read.chain->network, read.chain->settings, 1.0, {}});
      ASSERT_EQ(second.files.size(), first.files.size());
      for (size_t f = 0; f < first.files.size(); ++f)
        EXPECT_EQ(second.files[f].bytes.toStdString(), first.files[f].bytes.toStdString());
    }
  }
}

TEST(RoundTrip, PrismWritesTheDiagonalOnlyWhenPositive) {
  // A leaves 0.5 in itself, B nothing, C more than it has: -0.25.
  const CNetwork net =
      Build({{NODE_STATE, "A", {}},
             {NODE_INITIAL, "B", {}},
             {NODE_STATE, "C", {}},
             {NODE_COMMENT, "c", {}}},
            {{0, 1, 0.5}, {1, 2, 1.0}, {2, 0, 0.75}, {2, 1, 0.5}, {2, 2, 0.9}, {0, 3, 0.25}});
  // C's loop of 0.9 does not count: 1 - 0.75 - 0.5 gives the -0.25. The head line "3 5" counts the
  // three states without the comment, and five entries: A's diagonal and the four arcs between
  // different states.
  const ExportResult r = WritePrism({net, COptionDlg(), 1.0, {}});
  // A's arc into the comment is no entry, but takes its share of A: 0.25.
  EXPECT_EQ(Exported(r, 0).toStdString(), "3 5\n0 0 0.25\n0 1 0.5\n1 2 1\n2 0 0.75\n2 1 0.5\n");
  // The first line declares label 0 as "init"; the second gives it to state 1, which is B.
  EXPECT_EQ(Exported(r, 1).toStdString(), "0=\"init\"\n1: 0\n");
  ASSERT_EQ(r.warnings.size(), 1);
  EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("「C」"))) << r.warnings[0].toStdString();
  EXPECT_FALSE(r.warnings[0].contains(QStringLiteral("「A」")));
}

TEST(RoundTrip, EdgesAndMatrixWriteTheRemainderOnTheDiagonal) {
  // A's loop of 0.5 is ignored, and the diagonal is 1 - 0.25 = 0.75. C's arc of probability 0 gets
  // no line in the edge list but still fills its cell in the matrix.
  const CNetwork net = Build({{NODE_STATE, "A", {}}, {NODE_STATE, "B", {}}, {NODE_STATE, "C", {}}},
                             {{0, 2, 0.25}, {1, 0, 1.0}, {0, 0, 0.5}, {2, 1, 0.0}});
  const COptionDlg settings;
  EXPECT_EQ(Exported(WriteEdgesCsv({net, settings})).toStdString(),
            "from,to,probability\nA,A,0.75\nA,C,0.25\nB,A,1\nC,C,1\n");
  EXPECT_EQ(Exported(WriteMatrixCsv({net, settings})).toStdString(),
            ",A,B,C\nA,0.75,0,0.25\nB,1,0,0\nC,0,0,1\n");
}

TEST(RoundTrip, MatrixRefusesMoreThanFiveThousandStates) {
  // All the states share one name; the 5000 that pass below show that the count causes the
  // refusal, not the repeated names.
  std::vector<NodeSpec> nodes(5001, {NODE_STATE, "s", {}});
  const CNetwork big = Build(nodes, {});
  const ExportResult r = WriteMatrixCsv({big, COptionDlg()});
  EXPECT_FALSE(r.Ok());
  EXPECT_TRUE(r.files.empty());
  EXPECT_TRUE(r.error.contains(QStringLiteral("edges"))) << r.error.toStdString();
  nodes.pop_back();
  EXPECT_TRUE(WriteMatrixCsv({Build(nodes, {}), COptionDlg()}).Ok());
}

TEST(RoundTrip, DotCarriesNamesPlacesColoursAndTheInitialState) {
  const CNetwork net = Build({{NODE_INITIAL, "A", {100, 50}},
                              {NODE_STATE, "B", {200, 50}},
                              {NODE_COMMENT, "hi", {10, 300}}},
                             {{0, 1, 0.126, "", 0x0000FF}, {1, 0, 0.3, "p", 0xFF0000}});
  COptionDlg settings;
  const std::string dot = Exported(WriteDot({net, settings})).toStdString();
  // DOT's y axis points up, so a state's y becomes 400 - 50 = 350. The comment's place is also
  // shifted, by 10 across and 9 down: (10, 300) becomes (20, 100 - 9). Colours keep red in the low
  // byte, so 0x0000FF is written "#FF0000". An arc's label is its variable or, without one, the
  // probability to two decimals; the exact value goes into the probability attribute.
  EXPECT_EQ(dot,
            "digraph wendrel {\n"
            "  graph [bb=\"0,0,600,400\"];\n"
            "  node [shape=circle];\n"
            "  s0 [label=\"A\", pos=\"100,350\", style=filled];\n"
            "  s1 [label=\"B\", pos=\"200,350\"];\n"
            "  c0 [shape=plaintext, label=\"hi\", pos=\"20,91\"];\n"
            "  s0 -> s1 [label=\"0.13\", probability=\"0.126\", color=\"#FF0000\"];\n"
            "  s1 -> s0 [label=\"p\", probability=\"0.29999999999999999\", variable=\"p\", "
            "color=\"#0000FF\"];\n"
            "}\n");
  ImportResult read = ReadDot(QByteArray::fromStdString(dot));
  ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();
  const auto& nodes = read.chain->network.Nodes();
  auto it = nodes.begin();
  // Only style=filled tells the reader that A is initial.
  EXPECT_EQ(it->m_node.m_kind, NODE_INITIAL);
  EXPECT_EQ(it->m_node.m_pos, (CPoint{100, 50}));
  ++it;
  ++it;
  EXPECT_EQ(it->m_node.m_kind, NODE_COMMENT);
  // The reader undoes both the shift and the flip: 20 - 10 = 10 and 400 - (91 + 9) = 300.
  EXPECT_EQ(it->m_node.m_pos, (CPoint{10, 300}));
  EXPECT_EQ(read.chain->network.Arcs().begin()->m_arc.m_color, 0x0000FF);
  EXPECT_EQ(std::next(read.chain->network.Arcs().begin())->m_arc.m_var, "p");
}

}  // namespace

namespace {

// The window is the drawing's size times the zoom, plus 40 across and 120 down: the default 600 by
// 400 gives 640 by 520.
TEST(RoundTrip, AFileWithoutAWindowGetsOneThatShowsTheDrawing) {
  // The editor sizes its window from the file it opens.
  const CRect fits{0, 0, 640, 520};
  EXPECT_EQ(ReadEdgesCsv("A,B,1\n").chain->window, fits);
  EXPECT_EQ(ReadJson("{}").chain->window, fits);
  // A window that the file does state is kept, even an empty one; only a missing one is worked
  // out.
  EXPECT_EQ(ReadJson("{\"window\": [0, 0, 0, 0]}").chain->window, CRect());
  const ImportResult wide = ReadJson(
      "{\"settings\": {\"width\": 1000, \"height\": 500}, \"zoom\": 0.5, "
      "\"nodes\": [{\"x\": 5, \"y\": 5}]}");
  // 1000 · 0.5 + 40 = 540 and 500 · 0.5 + 120 = 370: the zoom scales the drawing but not the
  // margins.
  EXPECT_EQ(wide.chain->window, (CRect{0, 0, 540, 370}));
}

}  // namespace
