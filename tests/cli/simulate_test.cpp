#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "wendrel_doc.h"

#include "run_cli.h"

namespace {

using Result = CliResult;


QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class Simulate : public ::testing::Test {
 protected:
  void SetUp() override {
    // A walk over four states, one with a comma in its name, one that
    // stays half of the time; a comment that no run ever visits.
    CWendrelDoc doc;
    CNetwork& net = doc.GetNetwork();
    const char* names[] = {"A", "B, or not", "C", "D"};
    std::vector<NodeHandle> n;
    for (int i = 0; i < 4; ++i) {
      CNetNode node;
      node.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
      node.m_name = names[i];
      n.push_back(net.AddNode(node));
    }
    CNetNode comment;
    comment.m_kind = NODE_COMMENT;
    comment.m_name = "note";
    net.AddNode(comment);
    const auto arc = [&](int a, int b, double p) {
      CNetArc x;
      x.m_prob = p;
      net.AddArc(x, n[static_cast<size_t>(a)], n[static_cast<size_t>(b)]);
    };
    arc(0, 1, 0.6);
    arc(0, 2, 0.4);
    arc(1, 3, 0.5);
    arc(2, 0, 1.0);
    arc(3, 0, 0.25);
    arc(3, 2, 0.75);
    ASSERT_TRUE(doc.OnSaveDocument(Path("walk.net"), nullptr));

    // A state whose arcs add up to more than 1.
    CWendrelDoc bad;
    CNetwork& b = bad.GetNetwork();
    CNetNode x;
    x.m_name = "X";
    const NodeHandle bx = b.AddNode(x);
    x.m_name = "Y";
    const NodeHandle by = b.AddNode(x);
    x.m_name = "Z";
    const NodeHandle bz = b.AddNode(x);
    CNetArc a;
    a.m_prob = 0.7;
    b.AddArc(a, by, bx);
    b.AddArc(a, by, bz);
    ASSERT_TRUE(bad.OnSaveDocument(Path("over.net"), nullptr));
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

// The bytes depend on the seed alone: any thread count gives the same files,
// standard output the same paths, another seed other ones.
TEST_F(Simulate, SameSeedSameBytesOnAnyThreadCount) {
  const QStringList common{"simulate", Path("walk.net"), "--steps", "25", "--runs", "3000"};
  QByteArray paths, frequencies;
  for (const QString threads : {"1", "2", "5"}) {
    const QString p = Path("p" + threads + ".csv"), f = Path("f" + threads + ".csv");
    const Result r = RunCli(common + QStringList{"--seed", "42", "--threads", threads, "--paths", p,
                                                 "--frequencies", f});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    if (paths.isEmpty()) {
      paths = Contents(p);
      frequencies = Contents(f);
      EXPECT_TRUE(paths.startsWith("run,step,state\n0,0,A\n"));
      EXPECT_TRUE(frequencies.startsWith("step,A,\"B, or not\",C,D\n0,1,0,0,0\n"));
      continue;
    }
    EXPECT_EQ(Contents(p), paths) << threads.toStdString();
    EXPECT_EQ(Contents(f), frequencies) << threads.toStdString();
  }
  const Result printed = RunCli(common + QStringList{"--seed", "42"});
  EXPECT_EQ(printed.out, paths);
  const Result other = RunCli(common + QStringList{"--seed", "43"});
  EXPECT_NE(other.out, paths);
}

// The shares are the paths counted: each row of the frequencies is, state
// by state, the number of runs the paths put there after that step over R.
TEST_F(Simulate, FrequenciesAreThePathsCounted) {
  const Result r = RunCli({"simulate", Path("walk.net"), "--steps", "12", "--runs", "700", "--seed",
                           "7", "--paths", Path("p.csv"), "--frequencies", Path("f.csv")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  std::map<std::pair<int, std::string>, int> counted;
  const QList<QByteArray> lines = Contents(Path("p.csv")).split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QByteArray& line = lines[i];
    const qsizetype first = line.indexOf(','), second = line.indexOf(',', first + 1);
    const int step = line.mid(first + 1, second - first - 1).toInt();
    ++counted[{step, line.mid(second + 1).toStdString()}];
  }
  const char* quoted[] = {"A", "\"B, or not\"", "C", "D"};
  const QList<QByteArray> rows = Contents(Path("f.csv")).split('\n');
  ASSERT_EQ(rows.size(), 1 + 13 + 1);
  for (int step = 0; step <= 12; ++step) {
    const QList<QByteArray> cells = rows[step + 1].split(',');
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0].toInt(), step);
    for (int s = 0; s < 4; ++s)
      EXPECT_DOUBLE_EQ(cells[s + 1].toDouble(), (counted[{step, quoted[s]}] / 700.0))
          << "step " << step << ", " << quoted[s];
  }
}

// A row that is no probability row is refused, as analyze refuses it; no
// file is made and none is replaced.
TEST_F(Simulate, InvalidRowsAreRefusedAndNothingIsWritten) {
  QFile kept(Path("kept.csv"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("old\n");
  kept.close();
  const Result r = RunCli({"simulate", Path("over.net"), "--steps", "3", "--paths",
                           Path("kept.csv"), "--frequencies", Path("new.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.indexOf("state 1 'Y'"), -1) << r.err.toStdString();
  EXPECT_NE(r.err.indexOf("more than 1"), -1) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Contents(Path("kept.csv")), "old\n");
  EXPECT_FALSE(QFile::exists(Path("new.csv")));
}

TEST_F(Simulate, UsageMistakes) {
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {{}, "--steps N"},
      {{"--steps", "-1"}, "--steps takes a whole number from 0"},
      {{"--steps", "1e3"}, "--steps takes a whole number from 0"},
      {{"--steps", "3", "--runs", "0"}, "--runs takes a whole number from 1"},
      {{"--steps", "3", "--seed", "-5"}, "--seed takes a whole number from 0"},
      {{"--steps", "3", "--seed", "18446744073709551616"}, "--seed takes a whole number"},
      {{"--steps", "3", "--threads", "0"}, "--threads takes a whole number from 1"},
  };
  for (const auto& c : cases) {
    const Result r = RunCli(QStringList{"simulate", Path("walk.net")} + c.args);
    EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
    EXPECT_NE(r.err.indexOf(c.message), -1) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
  }
  // The largest seed is a seed.
  EXPECT_EQ(RunCli({"simulate", Path("walk.net"), "--steps", "2", "--seed", "18446744073709551615"})
                .status,
            0);
}

}  // namespace
