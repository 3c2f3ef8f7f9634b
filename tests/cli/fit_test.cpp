/*
 * Checks the fit command, which turns recorded sequences of states into a network file and, with
 * --json, a report of counts, estimates and intervals. Each test writes its record into the
 * fixture's temporary directory, runs the tool on it, then loads the network through CWendrelDoc
 * or reads the files back. The expected numbers are worked out by hand from records of a few
 * lines. Failed runs are checked for their message and for leaving existing output files
 * untouched.
 */
#include <gtest/gtest.h>

#include <map>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "wendrel_doc.h"

#include "run_cli.h"

namespace {

using Result = CliResult;


class Fit : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  // The file is closed when f goes out of scope, so the bytes are on disk before the tool runs. A
  // failed assertion leaves only this helper, not the calling test.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray Contents(const QString& name) {
    QFile f(Path(name));
    // The marker keeps a missing file apart from an empty one, so a deleted output fails a
    // comparison with its old contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }
  QTemporaryDir m_dir;
};

// The network and the report of a small record of weather, by hand: from sun
// 4 observations (sun 2, rain 1, "grey sky" 1); "grey sky" is never left;
// two of three sequences begin with sun.
TEST_F(Fit, WritesTheNetworkAndTheReport) {
  // The lines hold 3, 2 and 1 transitions, 6 in all. The one that ends a line does not lead into
  // the next, so grey sky gets no successor although another line follows it.
  Write("w.txt", "sun,sun,rain,sun\nsun,sun,\"grey sky\"\nrain,sun\n");
  const Result r = RunCli(
      {"fit", Path("w.txt"), Path("w.net"), "--json", Path("w.json"), "--confidence", "0.9"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_NE(r.err.indexOf("'grey sky'"), -1) << r.err.toStdString();  // listed as never left

  CWendrelDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(Path("w.net"), nullptr));
  std::map<std::string, const CNetNode*> byName;
  for (const NodeEntry& e : doc.GetNetwork().Nodes()) byName[e.m_node.m_name] = &e.m_node;
  ASSERT_EQ(byName.size(), 3u);
  // Sun begins two sequences and becomes the initial state; rain begins one and stays an ordinary
  // state.
  EXPECT_EQ(byName["sun"]->m_kind, NODE_INITIAL);
  EXPECT_EQ(byName["rain"]->m_kind, NODE_STATE);
  std::map<std::pair<std::string, std::string>, double> arcs;
  for (const ArcEntry& a : doc.GetNetwork().Arcs())
    arcs[{a.m_from->m_node.m_name, a.m_to->m_node.m_name}] = a.m_arc.m_prob;
  // No arc is expected for sun staying sun: its 0.5 is what the two arcs of 0.25 leave over. The
  // report does list that transition.
  const std::map<std::pair<std::string, std::string>, double> expected = {
      {{"sun", "rain"}, 0.25}, {{"sun", "grey sky"}, 0.25}, {{"rain", "sun"}, 1.0}};
  EXPECT_EQ(arcs, expected);

  const QJsonObject report = QJsonDocument::fromJson(Contents("w.json")).object();
  EXPECT_EQ(report["sequences"].toInt(), 3);
  EXPECT_EQ(report["transitions"].toInt(), 6);
  EXPECT_EQ(report["without_outgoing"].toArray(), QJsonArray{"grey sky"});
  const QJsonObject sun = report["states"].toArray()[0].toObject();
  EXPECT_EQ(sun["name"].toString(), "sun");
  EXPECT_EQ(sun["total"].toInt(), 4);
  EXPECT_EQ(sun["starts"].toInt(), 2);
  const QJsonObject stay = sun["transitions"].toArray()[0].toObject();
  EXPECT_EQ(stay["to"].toString(), "sun");
  EXPECT_EQ(stay["count"].toInt(), 2);
  EXPECT_EQ(stay["estimate"].toDouble(), 0.5);
  // The standard error is sqrt(0.5 * (1 - 0.5) / 4) = 0.25, from the estimate 0.5 and the 4
  // observations.
  EXPECT_EQ(stay["standard_error"].toDouble(), 0.25);
  // A confidence of 0.9 leaves 0.05 on either side, hence this quantile; the interval is about
  // 0.089 to 0.911.
  const double z = 1.6448536269514722;  // the 0.95 quantile
  EXPECT_NEAR(stay["interval"].toArray()[0].toDouble(), 0.5 - z * 0.25, 1e-15);
  EXPECT_NEAR(stay["interval"].toArray()[1].toDouble(), 0.5 + z * 0.25, 1e-15);

  // Fitted chains are chains: analyze takes them as they are.
  const Result analyzed = RunCli({"analyze", Path("w.net")});
  EXPECT_EQ(analyzed.status, 0);
  EXPECT_NE(analyzed.out.indexOf("\"invalid\": []"), -1) << analyzed.out.toStdString();
}

// Bad input and bad options: a message with the place, and no file made or
// replaced.
TEST_F(Fit, BadInputWritesNothing) {
  Write("empty.txt", "");
  Write("one.txt", "a a\na\n");
  Write("back.csv", "s,a\ns,b\nt,a\ns,c\n");
  Write("good.txt", "a,b,a\n");
  const struct {
    QStringList args;
    int status;
    const char* message;
  } cases[] = {
      {{Path("empty.txt")}, 2, "empty.txt:1:1: ﾌｧｲﾙが空です"},
      {{Path("one.txt")}, 2, "one.txt:1:1: 状態が 「a」 のひとつしかありません"},
      {{Path("back.csv"), "--format", "pairs"}, 2, "back.csv:4:1: 系列 「s」 は 2 行で"},
      {{Path("good.txt"), "--confidence", "1"}, 1, "--confidence takes a level between 0 and 1"},
      {{Path("good.txt"), "--confidence", "0"}, 1, "--confidence takes a level between 0 and 1"},
      {{Path("good.txt"), "--smoothing", "-0.5"}, 1, "--smoothing takes a number from 0"},
      {{Path("good.txt"), "--smoothing", "nan"}, 1, "--smoothing takes a number from 0"},
      {{Path("good.txt"), "--format", "columns"}, 1, "unknown format 'columns'"},
      {{Path("missing.txt")}, 2, "missing.txt"},
  };
  for (const auto& c : cases) {
    // Both outputs are written anew for each case, so damage done by one run can't be taken for
    // that of another.
    Write("out.net", "old net");
    Write("out.json", "old json");
    const Result r = RunCli(QStringList{"fit"} + c.args +
                            QStringList{Path("out.net"), "--json", Path("out.json")});
    EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
    EXPECT_NE(r.err.indexOf(c.message), -1) << r.err.toStdString();
    EXPECT_EQ(Contents("out.net"), "old net") << c.args.join(' ').toStdString();
    EXPECT_EQ(Contents("out.json"), "old json") << c.args.join(' ').toStdString();
  }
  // A network that cannot be written leaves the report as it was too.
  Write("out.json", "old json");
  // The input is good here, so the report could be made; it must still not replace the old one
  // when the network fails.
  const Result r =
      RunCli({"fit", Path("good.txt"), Path("no/such/dir/out.net"), "--json", Path("out.json")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Contents("out.json"), "old json");
}

// Smoothing and the initial states: every transition between the states seen
// gets the pseudo-count; --no-initial leaves the start spread evenly.
TEST_F(Fit, SmoothingAndNoInitial) {
  Write("s.txt", "a b\nb b\n");
  const Result r =
      RunCli({"fit", Path("s.txt"), Path("s.net"), "--smoothing", "1", "--no-initial"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  CWendrelDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(Path("s.net"), nullptr));
  for (const NodeEntry& e : doc.GetNetwork().Nodes()) EXPECT_EQ(e.m_node.m_kind, NODE_STATE);
  std::map<std::pair<std::string, std::string>, double> arcs;
  for (const ArcEntry& a : doc.GetNetwork().Arcs())
    arcs[{a.m_from->m_node.m_name, a.m_to->m_node.m_name}] = a.m_arc.m_prob;
  // a: (1 + 1) / (1 + 2) to b; b: (0 + 1) / (1 + 2) to a.
  const std::map<std::pair<std::string, std::string>, double> expected = {{{"a", "b"}, 2.0 / 3},
                                                                          {{"b", "a"}, 1.0 / 3}};
  EXPECT_EQ(arcs, expected);
}

}  // namespace
