/*
 * Runs the command-line tool as a child process and checks its exit status, standard output and
 * standard error, mostly for calc, info, resave, help and wrong calls. Before each test the
 * fixture saves two small networks through CWendrelDoc and writes one truncated file, all in a
 * temporary directory that belongs to that test alone. The tests pass those paths, or files they
 * make themselves, to RunCli and compare the result with fixed text or bytes. Status 0 means
 * success, 1 a wrong command line, and 2 a file that could not be read or written.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "texts_doc.h"
#include "wendrel_doc.h"

#include "run_cli.h"

namespace {

using Result = CliResult;

NodeHandle Node(CNetwork& net, int32_t kind, const std::string& name) {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  n.m_pos = {10, 20};
  return net.AddNode(n);
}

// The probabilities leaving a node need not add up to 1, since the rest stays where it is: with
// one arc of 0.5, A still holds 0.5 after one step.
void Arc(CNetwork& net, NodeHandle a, NodeHandle b, double p, const std::string& var = "") {
  CNetArc arc;
  arc.m_prob = p;
  arc.m_var = var;
  net.AddArc(arc, a, b);
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initial state A leaking half of itself into B each step; a comment.
    CWendrelDoc leak;
    CNetwork& net = leak.GetNetwork();
    NodeHandle a = Node(net, NODE_INITIAL, "A");
    NodeHandle b = Node(net, NODE_STATE, "状態B");
    // A comment counts as a node but not as a state, so info reports 3 nodes and 2 states for this
    // network.
    Node(net, NODE_COMMENT, "say \"hi\", ok");
    Arc(net, a, b, 0.5);
    leak.SetZoom(1.25);
    leak.SetWindowRect({10, 20, 630, 520});
    // Info must print this line break and tab as escapes, or it would lose its one line per key.
    // Height, width and default probability are not set here and show up as 400, 600 and 0.1.
    leak.Settings().m_variablesText = "p 0.3\nq\t0.7";
    leak.Settings().m_bitmapPath = "bg.bmp";
    leak.Settings().m_showArcInfo = 0;
    ASSERT_TRUE(leak.OnSaveDocument(Path("leak.net"), nullptr));

    // A chain A -> B -> Z with certain steps.
    CWendrelDoc chain;
    CNetwork& c = chain.GetNetwork();
    NodeHandle ca = Node(c, NODE_INITIAL, "A");
    NodeHandle cb = Node(c, NODE_STATE, "B");
    NodeHandle cz = Node(c, NODE_STATE, "Z 😀");
    Arc(c, ca, cb, 1.0, "p");
    Arc(c, cb, cz, 1.0);
    ASSERT_TRUE(chain.OnSaveDocument(Path("chain.net"), nullptr));

    QFile bad(Path("bad.net"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Six bytes: 66 00 00 00 is version 102, low byte first, and the last two are only the start
    // of the eight-byte zoom, so the file ends inside a field. They reach the disk when bad is
    // destroyed at the end of SetUp.
    bad.write(QByteArray::fromHex("660000000000"));
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

TEST_F(Cli, CalcPrintsEveryNodeAsCsv) {
  // The times can be checked by hand as the sum of step times change in probability. In the first
  // case A loses 0.5, 0.25 and 0.125, which gives -(0.5 + 0.5 + 0.375) = -1.375. B gains the same
  // and is divided by its final probability: 1.375 / 0.875 = 1.5714285714285714. In chain.net B
  // gains 1 at step 1 and loses it at step 2, so 1 - 2 = -1, with no probability left to divide
  // by.
  const struct {
    QStringList args;
    const char* csv;
  } cases[] = {
      {{"calc", Path("leak.net"), "--steps", "3"},
       "index,kind,name,probability,time\n"
       "0,1,A,0.125,-1.375\n"
       "1,0,状態B,0.875,1.5714285714285714\n"
       "2,2,\"say \"\"hi\"\", ok\",0,0\n"},
      {{"calc", "--steps=1", Path("leak.net")},
       "index,kind,name,probability,time\n"
       "0,1,A,0.5,-0.5\n"
       "1,0,状態B,0.5,1\n"
       "2,2,\"say \"\"hi\"\", ok\",0,0\n"},
      {{"calc", "--", Path("chain.net")},
       "index,kind,name,probability,time\n"
       "0,1,A,0,-1\n"
       "1,0,B,0,-1\n"
       "2,0,Z 😀,1,2\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, 0) << c.args.join(' ').toStdString();
    EXPECT_EQ(r.out.toStdString(), c.csv) << c.args.join(' ').toStdString();
    EXPECT_EQ(r.err, "");
  }
}

// calc, trace and export write a name as one CSV field, the same way: a
// name that a reader would take otherwise (blanks at an end, a separator a
// reader may choose) is quoted by all three.
TEST_F(Cli, CalcTraceAndExportQuoteANameAlike) {
  const struct {
    const char* name;
    const char* field;
  } cases[] = {
      {"plain", "plain"},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"a;b", "\"a;b\""},
      {"t\tab", "\"t\tab\""},
      {"say \"hi\", ok", "\"say \"\"hi\"\", ok\""},
      {"line\nbreak", "\"line\nbreak\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CWendrelDoc doc;
    // A lone initial state without arcs keeps probability 1, so only the name varies in the
    // expected output: calc gives time 0 because nothing changes, trace with 0 steps prints just
    // the start, and export writes the staying as an arc from the state to itself.
    Node(doc.GetNetwork(), NODE_INITIAL, c.name);
    ASSERT_TRUE(doc.OnSaveDocument(Path("named.net"), nullptr));
    const std::string field = c.field;
    EXPECT_EQ(RunCli({"calc", Path("named.net"), "--steps", "1"}).out.toStdString(),
              "index,kind,name,probability,time\n0,1," + field + ",1,0\n");
    EXPECT_EQ(RunCli({"trace", Path("named.net"), "--steps", "0"}).out.toStdString(),
              "step," + field + "\n0,1\n");
    ASSERT_EQ(RunCli({"export", Path("named.net"), Path("named.csv")}).status, 0);
    QFile csv(Path("named.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().toStdString(),
              "from,to,probability,initial\n" + field + "," + field + ",1,1\n");
  }
}

TEST_F(Cli, InfoPrintsOneKeyPerLine) {
  const Result r = RunCli({"info", Path("leak.net")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.toStdString(),
            "version: 102\n"
            "zoom: 1.25\n"
            "window: 10 20 630 520\n"
            "bitmap_path: bg.bmp\n"
            "height: 400\n"
            "width: 600\n"
            "variables: p 0.3\\nq\\t0.7\n"
            "default_probability: 0.1\n"
            "show_arc_info: 0\n"
            "show_node_info: 1\n"
            "nodes: 3\n"
            "states: 2\n"
            "arcs: 1\n");
}

TEST_F(Cli, ResaveWritesWhatItReadByteForByte) {
  for (const char* name : {"leak.net", "chain.net"}) {
    const QString out = Path(QString("again-") + name);
    const Result r = RunCli({"resave", Path(name), out});
    EXPECT_EQ(r.status, 0) << name << r.err.toStdString();
    QFile a(Path(name)), b(out);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << name;
    // Comparing bytes instead of loaded documents also catches a change of encoding or layout that
    // a reader would accept.
    EXPECT_EQ(a.readAll(), b.readAll()) << name;
  }
}

TEST_F(Cli, ErrorsGoToStandardErrorInOneLine) {
  const QByteArray format = TEXT_DOC_BAD_FORMAT;
  const QString bad = Path("bad.net");
  // An empty file field marks a command-line error, where there is no file prefix to check. For -1
  // the message must still be about --steps, so the value may not be mistaken for an option.
  const struct {
    QStringList args;
    int status;
    QByteArray mention;  // must appear in the message, with the file named if any
    QString file;
  } cases[] = {
      {{}, 1, "usage", ""},
      {{"draw"}, 1, "draw", ""},
      {{"calc"}, 1, "calc", ""},
      {{"calc", Path("leak.net"), "--steps"}, 1, "--steps", ""},
      {{"calc", Path("leak.net"), "--steps", "many"}, 1, "--steps", ""},
      {{"calc", Path("leak.net"), "--steps", "-1"}, 1, "--steps", ""},
      {{"calc", Path("leak.net"), "--fast"}, 1, "--fast", ""},
      {{"calc", Path("leak.net"), Path("chain.net")}, 1, "chain.net", ""},
      {{"info"}, 1, "info", ""},
      {{"resave", Path("leak.net")}, 1, "resave", ""},
      {{"calc", Path("missing.net")}, 2, TEXT_DOC_NOT_FOUND, Path("missing.net")},
      {{"calc", bad}, 2, format, bad},
      {{"info", bad}, 2, format, bad},
      {{"info", m_dir.path()}, 2, TEXT_DOC_NOT_A_FILE, m_dir.path()},
      {{"resave", bad, Path("out.net")}, 2, format, bad},
      {{"resave", Path("leak.net"), m_dir.path()}, 2, TEXT_DOC_CANNOT_SAVE, m_dir.path()},
  };
  for (const auto& c : cases) {
    const std::string what = c.args.join(' ').toStdString();
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out, "") << what;
    if (!c.file.isEmpty()) {
      EXPECT_TRUE(r.err.startsWith("wendrel-cli: " + c.file.toUtf8() + ": "))
          << what << r.err.toStdString();
    }
    EXPECT_TRUE(r.err.contains(c.mention)) << what << r.err.toStdString();
    // Without arguments the usage text may take several lines, so that case is left out of the
    // one-line rule.
    if (!c.args.isEmpty()) {
      EXPECT_EQ(r.err.count('\n'), 1) << what;
    }
  }
  // The only case that writes to out.net has a broken input, so the output may not be created
  // before the input has loaded.
  EXPECT_FALSE(QFile::exists(Path("out.net")));
}

// A file-size limit makes the write fail with its reason; it must not end
// the tool by its signal.
TEST_F(Cli, ResavePastTheFileSizeLimitFailsWithTheReason) {
  CWendrelDoc doc;
  // The 18-byte names alone make 1800 bytes, more than one block whether the shell counts 512 or
  // 1024 bytes to a block.
  for (int i = 0; i < 100; ++i) Node(doc.GetNetwork(), NODE_STATE, "a fairly long name");
  ASSERT_TRUE(doc.OnSaveDocument(Path("long.net"), nullptr));
  const Result r = RunCli({"resave", Path("long.net"), Path("out.net")}, "ulimit -f 1");
  EXPECT_EQ(r.status, 2);
  // Writing past the limit raises SIGXFSZ, which ends a process by default. The write returns
  // EFBIG, whose text is expected here, only if the signal is ignored, blocked or handled.
  EXPECT_EQ(r.err.toStdString(), "wendrel-cli: " + Path("out.net").toStdString() + ": " +
                                     TEXT_DOC_CANNOT_SAVE + " (" + std::strerror(EFBIG) + ")\n");
  EXPECT_FALSE(QFile::exists(Path("out.net")));
}

// A file that needs more memory than the process may have: a message and
// the file status, not an abort.
TEST_F(Cli, AFileThatNeedsMoreMemoryThanThereIsIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  // Version, zoom 1, a window rectangle of zeros and the default settings.
  QByteArray file =
      QByteArray::fromHex(QByteArray("66000000 000000000000F03F 00000000000000000000000000000000 "
                                     "00 90010000 58020000 00 03302E31 01000000 01000000")
                              .replace(' ', ""));
  // The count and the records are copied in host byte order while the header spells its numbers
  // low byte first, so the file is well formed only on a little-endian machine.
  const int32_t count = 1000000;
  file.append(reinterpret_cast<const char*>(&count), 4);
  for (int32_t i = 0; i < count; ++i) {
    // A record takes 13 bytes, three integers and a zero length byte for an empty name, so the
    // file is about 13 MB. It is the loaded states that have to run into the limit, not the file
    // itself.
    const int32_t record[3] = {NODE_STATE, i, 0};
    file.append(reinterpret_cast<const char*>(record), sizeof record).append('\0');
  }
  file.append(4, '\0');
  QFile out(Path("huge.net"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  ASSERT_EQ(out.write(file), file.size());
  out.close();
  // 200 MB of address space: enough for the tool, not for a million states.
  const QString limit = QStringLiteral("ulimit -v 200000");
  // The control run: if the tool could not even start under this limit, the failure below would
  // prove nothing.
  ASSERT_EQ(RunCli({"info", Path("leak.net")}, limit).status, 0);
  const Result r = RunCli({"info", Path("huge.net")}, limit);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.toStdString(), "wendrel-cli: " + Path("huge.net").toStdString() + ": " +
                                     TEXT_DOC_OUT_OF_MEMORY + "\n");
}

TEST_F(Cli, HelpExplainsEveryCommand) {
  const Result r = RunCli({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"calc FILE [--steps N]", "info FILE", "resave IN OUT"})
    EXPECT_TRUE(r.out.contains(command)) << command;
  const Result c = RunCli({"calc", "--help"});
  EXPECT_EQ(c.status, 0);
  EXPECT_TRUE(c.out.startsWith("usage: wendrel-cli calc FILE [--steps N]"));
}

// Every subcommand reads its arguments alike: its own help, and an unknown
// option named as it was typed.
TEST_F(Cli, EverySubcommandHasHelpAndNamesAnUnknownOption) {
  for (const char* command :
       {"analyze", "calc", "export", "import", "info", "render", "resave", "trace"}) {
    SCOPED_TRACE(command);
    const Result help = RunCli({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QByteArray("usage: wendrel-cli ") + command + " "));
    // The fixture makes no x.net, so status 1 instead of 2 also shows that options are checked
    // before the file is opened.
    const Result wrong = RunCli({command, "--fast", "x.net"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.contains("unknown option '--fast'")) << wrong.err.toStdString();
  }
}

}  // namespace
