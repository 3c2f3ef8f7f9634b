// Files that ask for more than they are worth: small texts that make huge
// chains are refused at a limit that the message names, raised limits take
// them; an export whose companion cannot be written changes nothing.
#include <gtest/gtest.h>

#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "chain_formats.h"
#include "formats_fixtures.h"
#include "texts_doc.h"
#include "texts_formats.h"

namespace {

// "{n0 n1 ...} -> {n0 n1 ...}": every node of a list to every node of
// another, n² edges from a text of some 6n bytes.
QByteArray EveryPair(int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += " n" + std::to_string(i);
  return QByteArray::fromStdString("digraph {\n  {" + list + " } -> {" + list +
                                   " } [probability=0.0001];\n}\n");
}

std::string StatesMessage(int64_t limit) {
  return QString::fromUtf8(formats_text::kTooManyStates).arg(limit).toStdString();
}
std::string ArcsMessage(int64_t limit) {
  return QString::fromUtf8(formats_text::kTooManyArcs).arg(limit).toStdString();
}

TEST(ImportLimits, SmallFilesAskingForHugeChainsAreRefusedAtOnce) {
  // 34 KB asking for 9·10^6 arcs, 11 bytes asking for 10^7 states.
  const QByteArray pairs = EveryPair(3001);
  ASSERT_LT(pairs.size(), 35000);
  const ImportResult dot = ReadDot(pairs);
  ASSERT_FALSE(dot.Ok());
  EXPECT_EQ(dot.error.message.toStdString(), ArcsMessage(ImportLimits().arcs));
  EXPECT_EQ(dot.error.line, 2);
  EXPECT_EQ(dot.error.column, 3);
  const ImportResult prism = ReadPrism("10000000 0");
  ASSERT_FALSE(prism.Ok());
  EXPECT_EQ(prism.error.message.toStdString(), StatesMessage(ImportLimits().states));
  const ImportResult count = ReadPrism("2 90000000\n");
  ASSERT_FALSE(count.Ok());
  EXPECT_EQ(count.error.message.toStdString(), ArcsMessage(ImportLimits().arcs));
}

// Each format against limits just below and at what the file needs: the
// file needs 100 states and 9900 arcs (the diagonal makes none).
TEST(ImportLimits, EachFormatStopsJustPastItsLimit) {
  std::string edges = "from,to,probability\n", tra = "100 10000\n", json = "{\"nodes\": [";
  std::string matrix;
  for (int i = 0; i < 100; ++i) matrix += ",n" + std::to_string(i);
  matrix += "\n";
  std::string arcs;
  for (int i = 0; i < 100; ++i) {
    json += std::string(i ? ", " : "") + "{}";
    matrix += "n" + std::to_string(i);
    for (int j = 0; j < 100; ++j) {
      edges += "n" + std::to_string(i) + ",n" + std::to_string(j) + ",0.01\n";
      tra += std::to_string(i) + " " + std::to_string(j) + " 0.01\n";
      matrix += ",0.01";
      if (i == j) continue;
      arcs += std::string(arcs.empty() ? "" : ", ") + "{\"from\": " + std::to_string(i) +
              ", \"to\": " + std::to_string(j) + ", \"probability\": 0.01}";
    }
    matrix += "\n";
  }
  json += "], \"arcs\": [" + arcs + "]}";
  const struct {
    const char* format;
    QByteArray text;
    int64_t states, arcs;  // the least limits that take the file
  } files[] = {
      // An edge list's and PRISM's diagonal entries count as lines.
      {"edges", QByteArray::fromStdString(edges), 100, 10000},
      {"prism", QByteArray::fromStdString(tra), 100, 10000},
      {"matrix", QByteArray::fromStdString(matrix), 100, 9900},
      {"dot", EveryPair(100), 100, 10000},
      {"json", QByteArray::fromStdString(json), 100, 9900},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.format);
    const auto read = [&f](int64_t states, int64_t arcs) {
      return FindChainFormat(f.format)->read(f.text, {}, ImportLimits{states, arcs});
    };
    const ImportResult fewerStates = read(f.states - 1, f.arcs);
    ASSERT_FALSE(fewerStates.Ok());
    EXPECT_EQ(fewerStates.error.message.toStdString(), StatesMessage(f.states - 1));
    EXPECT_GT(fewerStates.error.line, 0);
    const ImportResult fewerArcs = read(f.states, f.arcs - 1);
    ASSERT_FALSE(fewerArcs.Ok());
    EXPECT_EQ(fewerArcs.error.message.toStdString(), ArcsMessage(f.arcs - 1));
    const ImportResult enough = read(f.states, f.arcs);
    ASSERT_TRUE(enough.Ok()) << enough.error.Text().toStdString();
    EXPECT_EQ(enough.chain->network.CountStates(), 100);
    EXPECT_EQ(enough.chain->network.ArcCount(), 9900);
  }
}

// PRISM's labels cannot be written (a folder has their name): the
// transitions beside them are not replaced either, and the message names
// the labels.
TEST(ExportFiles, ACompanionThatCannotBeWrittenLeavesEveryFileAsItWas) {
  QTemporaryDir dir;
  const QString tra = dir.filePath("out.tra");
  {
    QFile old(tra);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old transitions\n");
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("out.lab"));
  const CNetwork net = Build({{NODE_INITIAL, "A", {}}, {NODE_STATE, "B", {}}}, {{0, 1, 1.0}});
  const COptionDlg settings;
  QStringList warnings;
  QString error, failed;
  const ExportOutcome outcome =
      ExportChainFile(tra, *FindChainFormat("prism"), {net, settings}, &warnings, &error, &failed);
  EXPECT_EQ(outcome, ExportOutcome::NotWritten);
  EXPECT_EQ(failed, dir.filePath("out.lab"));
  EXPECT_TRUE(
      error.startsWith(QStringLiteral(".lab ﾌｧｲﾙ: ") + QString::fromUtf8(TEXT_DOC_CANNOT_SAVE)))
      << error.toStdString();
  QFile kept(tra);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old transitions\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"out.lab", "out.tra"}));

  // Where both can be written, both are.
  ASSERT_TRUE(QDir(dir.path()).rmdir("out.lab"));
  EXPECT_EQ(
      ExportChainFile(tra, *FindChainFormat("prism"), {net, settings}, &warnings, &error, &failed),
      ExportOutcome::Written);
  QFile lab(dir.filePath("out.lab"));
  ASSERT_TRUE(lab.open(QIODevice::ReadOnly));
  EXPECT_EQ(lab.readAll(), "0=\"init\"\n0: 0\n");
}

}  // namespace
