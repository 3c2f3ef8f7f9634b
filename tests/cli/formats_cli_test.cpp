// wendrel-cli export, import and trace.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "texts_doc.h"
#include "wendrel_doc.h"

namespace {

// A status of -1 means that the tool did not finish or crashed, which no expected exit code here
// matches.
struct CliRun {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the tool directly, without a shell, so arguments with line breaks, quotes or blanks arrive
// unchanged. If it does not start or takes more than 60 seconds, the result keeps status -1 and
// empty output, and a process still running is killed when p is destroyed.
CliRun Cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(WENDREL_CLI), args);
  CliRun r;
  if (!p.waitForFinished(60000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

class FormatsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // An initial state, a comment in the middle of the node list, sums
    // whose last bits depend on their order, and a state that leaks.
    CWendrelDoc doc;
    CNetwork& net = doc.GetNetwork();
    const auto node = [&net](int32_t kind, const char* name) {
      CNetNode n;
      n.m_kind = kind;
      n.m_name = name;
      return net.AddNode(n);
    };
    // The order of these calls sets the node indexes: A is 0, the comment 1, B 2 and Z 3. Code
    // that mixes up a state's place among the states with its node index goes wrong from B on.
    const NodeHandle a = node(NODE_INITIAL, "A"), c = node(NODE_COMMENT, "note");
    const NodeHandle b = node(NODE_STATE, "B, too"), z = node(NODE_STATE, "Z");
    const auto arc = [&net](NodeHandle from, NodeHandle to, double p) {
      CNetArc x;
      x.m_prob = p;
      net.AddArc(x, from, to);
    };
    // No state's arcs add up to 1: A gives away 0.1 + 0.2 = 0.3 in a step and keeps the rest. The
    // arcs of different states are interleaved, so the order of the list differs from an order by
    // source.
    arc(a, b, 0.1);
    arc(b, z, 1.0 / 3.0);
    arc(z, a, 0.7);
    arc(a, z, 0.2);
    arc(b, a, 0.05);
    arc(c, z, 0.5);
    ASSERT_TRUE(doc.OnSaveDocument(Path("chain.net"), nullptr));
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir m_dir;
};

// name -> probability as calc prints it
std::map<std::string, std::string> CalcColumn(const QByteArray& csv) {
  // Works on lines, so it needs names without line breaks, as in the networks used here. Where a
  // name occurs twice, the last row wins.
  std::map<std::string, std::string> column;
  for (const QByteArray& line : csv.split('\n').mid(1)) {
    if (line.isEmpty()) continue;
    // index,kind,name,probability,time; the name may be quoted.
    const qsizetype end = line.lastIndexOf(',');
    const qsizetype probStart = line.lastIndexOf(',', end - 1) + 1;
    const qsizetype nameStart = line.indexOf(',', line.indexOf(',') + 1) + 1;
    QByteArray name = line.mid(nameStart, probStart - 1 - nameStart);
    // Takes off the outer quotes first, then turns each doubled quote inside into one.
    if (name.startsWith('"')) name = name.mid(1, name.size() - 2).replace("\"\"", "\"");
    column[name.toStdString()] = line.mid(probStart, end - probStart).toStdString();
  }
  return column;
}

TEST_F(FormatsCli, TraceRowsAreCalcBitForBit) {
  // The option may be repeated and the columns add up in the order given. Its value is itself a
  // CSV list, so a name with a comma needs quotes of its own or it would be read as two states.
  const CliRun trace = Cli(
      {"trace", Path("chain.net"), "--steps", "40", "--states", "Z,A", "--states", "\"B, too\""});
  ASSERT_EQ(trace.status, 0) << trace.err.toStdString();
  const QList<QByteArray> rows = trace.out.split('\n');
  ASSERT_EQ(rows.size(), 43);  // header, 41 rows, the empty rest
  EXPECT_EQ(rows[0], "step,Z,A,\"B, too\"");
  for (const int k : {0, 1, 2, 7, 40}) {
    const CliRun calc = Cli({"calc", Path("chain.net"), "--steps", QString::number(k)});
    ASSERT_EQ(calc.status, 0);
    const auto column = CalcColumn(calc.out);
    // Row k stands at k + 1, after the header. Splitting at commas is enough here because data
    // rows hold only numbers.
    const QList<QByteArray> fields = rows[k + 1].split(',');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], QByteArray::number(k));
    // The printed texts are compared, not parsed numbers, so a difference in a single digit fails.
    EXPECT_EQ(fields[1].toStdString(), column.at("Z")) << k;
    EXPECT_EQ(fields[2].toStdString(), column.at("A")) << k;
    EXPECT_EQ(fields[3].toStdString(), column.at("B, too")) << k;
  }
}

TEST_F(FormatsCli, TraceTakesEveryStateAndTheUsualStepsByDefault) {
  const CliRun trace = Cli({"trace", Path("chain.net")});
  ASSERT_EQ(trace.status, 0);
  const QList<QByteArray> rows = trace.out.split('\n');
  EXPECT_EQ(rows[0], "step,A,\"B, too\",Z");
  // The default is 1000 steps: a header, rows 0 to 1000 and the empty rest after the last line
  // break make 1 + 1001 + 1 = 1003. The comment gets no column.
  EXPECT_EQ(rows.size(), 1003);
  EXPECT_TRUE(rows[1001].startsWith("1000,"));
}

TEST_F(FormatsCli, ImportedChainCalculatesTheMatrixPower) {
  // The import is given no --format for this matrix, nor for the edge list in out.csv further
  // down, so the extension alone can't decide between the two.
  Write("m.csv", ",x,y,z\nx,0.5,0.25,0.25\ny,0.1,0.6,0.3\nz,0,0.75,0.25\n");
  const CliRun import = Cli({"import", Path("m.csv"), Path("m.net")});
  ASSERT_EQ(import.status, 0) << import.err.toStdString();
  EXPECT_EQ(import.err, "");
  const CliRun calc = Cli({"calc", Path("m.net"), "--steps", "25"});
  ASSERT_EQ(calc.status, 0);
  const double p[3][3] = {{0.5, 0.25, 0.25}, {0.1, 0.6, 0.3}, {0, 0.75, 0.25}};
  // The matrix marks no initial state, so the calculation starts spread evenly over the three.
  double pi[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  for (int k = 0; k < 25; ++k) {
    // Sums go into a separate array, since each entry needs all the old values of pi; overwriting
    // pi in place would mix two steps.
    double next[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) next[j] += pi[i] * p[i][j];
    std::copy(next, next + 3, pi);
  }
  const auto column = CalcColumn(calc.out);
  EXPECT_NEAR(std::stod(column.at("x")), pi[0], 1e-12);
  EXPECT_NEAR(std::stod(column.at("y")), pi[1], 1e-12);
  EXPECT_NEAR(std::stod(column.at("z")), pi[2], 1e-12);
}

TEST_F(FormatsCli, ExportWritesByExtensionAndImportReadsItBack) {
  for (const char* name : {"out.csv", "out.tra", "out.dot", "out.json"}) {
    const CliRun r = Cli({"export", Path("chain.net"), Path(name)});
    EXPECT_EQ(r.status, 0) << name << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(Path(name))) << name;
  }
  // The .tra export writes its labels to a second file with the same base name, and the import
  // below picks that up without being told.
  EXPECT_TRUE(QFile::exists(Path("out.lab")));
  QFile csv(Path("out.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // A is initial: the column of initial states follows.
  EXPECT_TRUE(csv.readAll().startsWith("from,to,probability,initial\n"));
  const CliRun matrix = Cli({"export", "--format", "matrix", Path("chain.net"), Path("m.txt")});
  EXPECT_EQ(matrix.status, 0);

  // JSON holds it all: back through import, the same file.
  ASSERT_EQ(Cli({"import", Path("out.json"), Path("back.net")}).status, 0);
  QFile a(Path("chain.net")), b(Path("back.net"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // Equal bytes mean that the comment, the positions and the order of nodes and arcs survive too,
  // not just the probabilities.
  EXPECT_EQ(a.readAll(), b.readAll());

  // PRISM's labels make A the initial state again, and so do both CSV files.
  ASSERT_EQ(Cli({"import", Path("out.tra"), Path("prism.net")}).status, 0);
  // The line break ties the match to the start of a row: index 0, kind 1 for initial, then the
  // name. After the .tra round trip the name is the state's number 0, as A is lost; the CSV files
  // keep it.
  EXPECT_TRUE(Cli({"calc", Path("prism.net")}).out.contains("\n0,1,0,"));
  ASSERT_EQ(Cli({"import", Path("out.csv"), Path("edges.net")}).status, 0);
  EXPECT_TRUE(Cli({"calc", Path("edges.net")}).out.contains("\n0,1,A,"));
  ASSERT_EQ(Cli({"import", Path("m.txt"), Path("matrix.net"), "--format", "matrix"}).status, 0);
  EXPECT_TRUE(Cli({"calc", Path("matrix.net")}).out.contains("\n0,1,A,"));
}

TEST_F(FormatsCli, ErrorsAndWarnings) {
  Write("bad.csv", "A,B,0.5\nB,A,zero\n");
  Write("leak.tra", "2 1\n0 1 1.5\n");
  // This file is well formed by itself. The error comes from bad.lab beside it, which uses label 3
  // without declaring it.
  Write("bad.tra", "2 1\n0 1 1\n");
  Write("bad.lab", "0=\"init\"\n0: 3\n");
  Write("three.dot", "digraph {\n  a -> b [label=0.5];\n  b -> c [label=1];\n}\n");
  Write("twice.csv", ",\"a\nb\",\"a\nb\"\n");
  // A directory in the place of the label file makes that write fail, and the .tra file must then
  // not remain either.
  ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked.lab"));
  {
    CWendrelDoc big;
    for (int i = 0; i < 5001; ++i) big.GetNetwork().AddNode(CNetNode());
    ASSERT_TRUE(big.OnSaveDocument(Path("big.net"), nullptr));
  }
  // Status 1 goes with a message that names the subcommand, status 2 with one that starts at the
  // plain tool name. Positions are line and column from 1: in B,A,zero the bad value starts at
  // column 5. In three.dot the third state, c, stands at 3:8 and breaks a limit of 2 states, while
  // the second arc starts at 3:3 and breaks a limit of 1 arc.
  const struct {
    QStringList args;
    int status;
    QByteArray start;    // of standard error
    QByteArray mention;  // somewhere in it
  } cases[] = {
      {{"import", Path("bad.csv"), Path("x.net")},
       2,
       "wendrel-cli: " + Path("bad.csv").toUtf8() + ":2:5: ",
       "数値として読めません: 「zero」"},
      {{"import", Path("bad.tra"), Path("x.net")},
       2,
       "wendrel-cli: " + Path("bad.lab").toUtf8() + ":2:4: ",
       "ﾗﾍﾞﾙ 「3」"},
      {{"import", Path("missing.json"), Path("x.net")},
       2,
       "wendrel-cli: " + Path("missing.json").toUtf8() + ": ",
       TEXT_DOC_NOT_FOUND},
      {{"import", Path("bad.csv"), Path("x.net"), "--format", "excel"},
       1,
       "wendrel-cli import: ",
       "excel"},
      {{"import", Path("chain.net"), Path("x.net")}, 1, "wendrel-cli import: ", "--format"},
      {{"import", Path("bad.csv")}, 1, "wendrel-cli import: ", "network file"},
      {{"export", Path("chain.net"), Path("x.xlsx")}, 1, "wendrel-cli export: ", "--format"},
      {{"export", Path("big.net"), Path("x.csv"), "--format=matrix"},
       1,
       "wendrel-cli export: ",
       "edges"},
      {{"export", Path("missing.net"), Path("x.csv")}, 2, "wendrel-cli: ", TEXT_DOC_NOT_FOUND},
      {{"export", Path("chain.net"), m_dir.path() + "/no/such/dir/x.csv"},
       2,
       "wendrel-cli: ",
       TEXT_DOC_CANNOT_SAVE},
      // Limits of an import: named, with the option that raises them.
      {{"import", Path("three.dot"), Path("x.net"), "--max-states", "2"},
       2,
       "wendrel-cli: " + Path("three.dot").toUtf8() + ":3:8: ",
       "--max-states"},
      {{"import", Path("three.dot"), Path("x.net"), "--max-arcs=1"},
       2,
       "wendrel-cli: " + Path("three.dot").toUtf8() + ":3:3: ",
       "--max-arcs"},
      {{"import", Path("three.dot"), Path("x.net"), "--max-arcs", "0"},
       1,
       "wendrel-cli import: ",
       "--max-arcs takes a whole number from 1 to 2147483647"},
      {{"import", Path("three.dot"), Path("x.net"), "--max-states", "2147483648"},
       1,
       "wendrel-cli import: ",
       "--max-states takes"},
      {{"import", Path("three.dot"), Path("x.net"), "--max-states", "1e6"},
       1,
       "wendrel-cli import: ",
       "--max-states takes"},
      // Names and files with line breaks stay on one line.
      {{"import", Path("twice.csv"), Path("x.net")}, 2, "wendrel-cli: ", "「a\\nb」"},
      {{"trace", Path("chain.net"), "--states", "a\nb"}, 1, "wendrel-cli trace: ", "'a\\nb'"},
      {{"import", Path("no\nsuch.csv"), Path("x.net")},
       2,
       "wendrel-cli: " + Path("no\\nsuch.csv").toUtf8() + ": ",
       TEXT_DOC_NOT_FOUND},
      // The companion that cannot be written is the file named.
      {{"export", Path("chain.net"), Path("locked.tra")},
       2,
       "wendrel-cli: " + Path("locked.lab").toUtf8() + ": ",
       ".lab"},
      {{"trace", Path("chain.net"), "--states", "Q"}, 1, "wendrel-cli trace: ", "'Q'"},
      {{"trace", Path("chain.net"), "--states", "note"}, 1, "wendrel-cli trace: ", "'note'"},
      {{"trace", Path("chain.net"), "--steps", "-2"}, 1, "wendrel-cli trace: ", "--steps"},
      {{"trace", Path("chain.net"), "--speed"}, 1, "wendrel-cli trace: ", "speed"},
      {{"trace", Path("big.net"), "--states", "", "--steps", "1"},
       1,
       "wendrel-cli trace: ",
       "5001 states"},
  };
  for (const auto& c : cases) {
    const std::string what = c.args.join(' ').toStdString();
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_TRUE(r.err.startsWith(c.start)) << what << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.mention)) << what << "\n" << r.err.toStdString();
    // Holds even for names and paths that contain line breaks, which is why those cases expect a
    // written-out \n in the message.
    EXPECT_EQ(r.err.count('\n'), 1) << what;
  }
  // The failing cases share these targets, so one look after the loop shows that none of them left
  // an output behind. This has to come before anything writes them successfully.
  EXPECT_FALSE(QFile::exists(Path("x.net")));
  EXPECT_FALSE(QFile::exists(Path("x.csv")));
  EXPECT_FALSE(QFile::exists(Path("locked.tra")));

  // A row over 1 is still imported, with a warning naming its state.
  const CliRun leak = Cli({"import", Path("leak.tra"), Path("leak.net")});
  EXPECT_EQ(leak.status, 0);
  EXPECT_TRUE(leak.err.startsWith("wendrel-cli import: warning: ")) << leak.err.toStdString();
  EXPECT_TRUE(leak.err.contains("「0」"));
  EXPECT_TRUE(QFile::exists(Path("leak.net")));
}

}  // namespace
