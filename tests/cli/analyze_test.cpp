#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include "wendrel_doc.h"

#include "run_cli.h"

namespace {

using Result = CliResult;

Result RunAnalyze(const QStringList& args) {
  return RunCli(QStringList(QStringLiteral("analyze")) + args);
}

QJsonObject Parse(const QByteArray& out) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return doc.object();
}

QJsonArray Numbers(std::initializer_list<double> values) {
  QJsonArray a;
  for (const double v : values) a.append(v);
  return a;
}

class Analyze : public ::testing::Test {
 protected:
  void SetUp() override {
    // Node 0 is a comment named like a state; then T0 (initial), A, B, T1,
    // C: T0 and T1 feed A (absorbing) and B <-> C (period 2). One arc goes
    // into the comment and one is a loop: both ignored.
    CWendrelDoc doc;
    CNetwork& net = doc.GetNetwork();
    const NodeHandle note = Node(net, NODE_COMMENT, "A");
    const NodeHandle t0 = Node(net, NODE_INITIAL, "T0");
    const NodeHandle a = Node(net, NODE_STATE, "A");
    const NodeHandle b = Node(net, NODE_STATE, "B");
    const NodeHandle t1 = Node(net, NODE_STATE, "T1");
    const NodeHandle c = Node(net, NODE_STATE, "C");
    Node(net, NODE_STATE, "A");  // a second state of the same name
    Arc(net, t0, t1, 0.5);
    Arc(net, t0, a, 0.25);
    Arc(net, t1, t0, 0.5);
    Arc(net, t1, b, 0.5);
    Arc(net, b, c, 1.0);
    Arc(net, c, b, 1.0);
    Arc(net, a, note, 0.5);
    Arc(net, a, a, 0.5);
    ASSERT_TRUE(doc.OnSaveDocument(Path("classes.net"), nullptr));

    Arc(net, t0, b, 0.3);  // T0 now leaves 1.05
    Arc(net, c, t1, -0.1);
    ASSERT_TRUE(doc.OnSaveDocument(Path("invalid.net"), nullptr));
  }
  static NodeHandle Node(CNetwork& net, int32_t kind, const std::string& name) {
    CNetNode n;
    n.m_kind = kind;
    n.m_name = name;
    return net.AddNode(n);
  }
  static void Arc(CNetwork& net, NodeHandle from, NodeHandle to, double p) {
    CNetArc a;
    a.m_prob = p;
    net.AddArc(a, from, to);
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

TEST_F(Analyze, PrintsTheWholeAnalysisAsJson) {
  const Result r = RunAnalyze({Path("classes.net"), "--target", "A"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QJsonObject o = Parse(r.out);
  EXPECT_EQ(o["states"].toInt(), 6);
  EXPECT_EQ(o["ignored_arcs"].toInt(), 2);
  EXPECT_EQ(o["invalid"].toArray(), QJsonArray());
  EXPECT_EQ(o["normalized"].toArray(), QJsonArray());
  // Indexes are node-list positions: the comment is node 0.
  const QJsonArray classes = o["classes"].toArray();
  ASSERT_EQ(classes.size(), 4);
  const struct {
    QJsonArray states;
    bool closed;
    int period;
  } expected[] = {
      {{1, 4}, false, 1}, {{2}, true, 1}, {{3, 5}, true, 2}, {{6}, true, 1}};
  for (int c = 0; c < 4; ++c) {
    const QJsonObject cls = classes[c].toObject();
    EXPECT_EQ(cls["states"].toArray(), expected[c].states) << c;
    EXPECT_EQ(cls["closed"].toBool(), expected[c].closed) << c;
    EXPECT_EQ(cls["period"].toInt(), expected[c].period) << c;
  }
  const QJsonObject summary = o["summary"].toObject();
  EXPECT_FALSE(summary["irreducible"].toBool(true));
  EXPECT_FALSE(summary["aperiodic"].toBool(true));
  EXPECT_FALSE(summary["absorbing"].toBool(true));
  EXPECT_LT(o["error_bound"].toObject()["probability"].toDouble(1), 1e-12);

  // T0 = 0.25 T0 + 0.5 T1 + 0.25 and T1 = 0.5 T0 give A 1/2 from T0, 1/4
  // from T1; the target is the first state named A, not the comment.
  const QJsonArray nodes = o["nodes"].toArray();
  ASSERT_EQ(nodes.size(), 6);
  const QJsonObject t0 = nodes[0].toObject();
  EXPECT_EQ(t0["index"].toInt(), 1);
  EXPECT_EQ(t0["class"].toInt(), 0);
  EXPECT_TRUE(t0["stationary"].isNull());
  EXPECT_EQ(t0["limit"].toDouble(), 0.0);
  const QJsonArray absorption = t0["absorption"].toArray();
  ASSERT_EQ(absorption.size(), 3);
  EXPECT_DOUBLE_EQ(absorption[0].toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(absorption[1].toDouble(), 0.5);
  EXPECT_EQ(absorption[2].toDouble(-1), 0.0);
  EXPECT_DOUBLE_EQ(t0["steps_to_absorption"].toDouble(), 3.0);
  EXPECT_DOUBLE_EQ(t0["hitting_probability"].toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(nodes[3].toObject()["steps_to_absorption"].toDouble(), 2.5);
  // N = (I - Q)^-1 = [[2, 1], [1, 1.5]], (2N - I) t - t^2 = (5, 4.75).
  EXPECT_DOUBLE_EQ(t0["steps_to_absorption_variance"].toDouble(), 5.0);
  EXPECT_DOUBLE_EQ(nodes[3].toObject()["steps_to_absorption_variance"].toDouble(), 4.75);
  EXPECT_EQ(nodes[1].toObject()["steps_to_absorption_variance"].toDouble(-1), 0.0);
  EXPECT_TRUE(t0["passage_time"].isNull());
  const QJsonObject a = nodes[1].toObject();
  EXPECT_EQ(a["stationary"].toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(a["limit"].toDouble(), 0.5);
  EXPECT_EQ(a["absorption"].toArray(), Numbers({1, 0, 0}));
  EXPECT_EQ(a["passage_time"].toDouble(-1), 0.0);
  const QJsonObject b = nodes[2].toObject();
  EXPECT_EQ(b["stationary"].toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(b["limit"].toDouble(), 0.25);
  EXPECT_EQ(b["hitting_probability"].toDouble(-1), 0.0);
  const QJsonObject last = nodes[5].toObject();
  EXPECT_EQ(last["index"].toInt(), 6);
  EXPECT_EQ(last["absorption"].toArray(), Numbers({0, 0, 1}));
}

TEST_F(Analyze, WithoutTargetTheTargetKeysAreLeftOut) {
  const Result r = RunAnalyze({Path("classes.net")});
  ASSERT_EQ(r.status, 0);
  const QJsonObject node = Parse(r.out)["nodes"].toArray()[0].toObject();
  EXPECT_TRUE(node.contains("steps_to_absorption"));
  EXPECT_FALSE(node.contains("hitting_probability"));
  EXPECT_FALSE(node.contains("passage_time"));
}

TEST_F(Analyze, AnInvalidChainListsItsInvalidStatesOnly) {
  const Result r = RunAnalyze({Path("invalid.net"), "--target=B"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = Parse(r.out);
  EXPECT_EQ(o.keys(), (QStringList{"ignored_arcs", "invalid", "normalized", "states"}));
  QJsonArray invalid;
  invalid.append(QJsonObject{{"index", 1}, {"reason", "over_one"}});
  invalid.append(QJsonObject{{"index", 5}, {"reason", "negative"}});
  EXPECT_EQ(o["invalid"].toArray(), invalid);
}

TEST_F(Analyze, RowsWithinRoundingOfOneAreScaledAndListed) {
  // A bipartite chain whose rows add up to 1 only by rounding: 0.7 + 0.2 +
  // 0.1 is 1 - 1.1e-16 in doubles, and 0.3 + 0.7 + 5e-10 is over 1 by less
  // than 1e-9. Neither is a chance of staying: the period is 2.
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> s;
  for (const char* name : {"L0", "L1", "R0", "R1", "R2"}) s.push_back(Node(net, NODE_STATE, name));
  Arc(net, s[0], s[2], 0.7);
  Arc(net, s[0], s[3], 0.2);
  Arc(net, s[0], s[4], 0.1);
  Arc(net, s[1], s[2], 0.3);
  Arc(net, s[1], s[3], 0.7);
  Arc(net, s[1], s[4], 5e-10);
  for (int r = 2; r < 5; ++r) {
    Arc(net, s[r], s[0], 0.5);
    Arc(net, s[r], s[1], 0.5);
  }
  ASSERT_TRUE(doc.OnSaveDocument(Path("bipartite.net"), nullptr));
  const Result r = RunAnalyze({Path("bipartite.net")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = Parse(r.out);
  EXPECT_EQ(o["invalid"].toArray(), QJsonArray());
  const QJsonArray normalized = o["normalized"].toArray();
  ASSERT_EQ(normalized.size(), 2);
  EXPECT_EQ(normalized[0].toObject()["index"].toInt(), 0);
  EXPECT_EQ(normalized[0].toObject()["sum"].toDouble(), 0.7 + 0.2 + 0.1);
  EXPECT_EQ(normalized[1].toObject()["index"].toInt(), 1);
  EXPECT_EQ(normalized[1].toObject()["sum"].toDouble(), 0.3 + 0.7 + 5e-10);
  const QJsonArray classes = o["classes"].toArray();
  ASSERT_EQ(classes.size(), 1);
  EXPECT_EQ(classes[0].toObject()["period"].toInt(), 2);
  EXPECT_FALSE(o["summary"].toObject()["aperiodic"].toBool(true));
}

TEST_F(Analyze, ValuesBeyondADoubleAreNullWithAReason) {
  // State 0 absorbs; 1 .. 379 go up with 7/8 and down with 1/8, 380 only
  // down: some 10^316 steps to absorption, and absorption with
  // probability 1.
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> s;
  for (int i = 0; i <= 380; ++i) s.push_back(Node(net, NODE_STATE, ""));
  for (int i = 1; i <= 380; ++i) {
    if (i < 380) Arc(net, s[static_cast<size_t>(i)], s[static_cast<size_t>(i) + 1], 0.875);
    Arc(net, s[static_cast<size_t>(i)], s[static_cast<size_t>(i) - 1], i < 380 ? 0.125 : 1.0);
  }
  ASSERT_TRUE(doc.OnSaveDocument(Path("far.net"), nullptr));
  const Result r = RunAnalyze({Path("far.net")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = Parse(r.out);
  const QJsonArray nodes = o["nodes"].toArray();
  ASSERT_EQ(nodes.size(), 381);
  const QJsonObject zero = nodes[0].toObject();
  EXPECT_EQ(zero["steps_to_absorption"].toDouble(-1), 0.0);
  EXPECT_FALSE(zero.contains("steps_to_absorption_reason"));
  EXPECT_EQ(zero["steps_to_absorption_variance"].toDouble(-1), 0.0);
  for (const int i : {1, 200, 380}) {
    const QJsonObject n = nodes[i].toObject();
    EXPECT_TRUE(n["steps_to_absorption"].isNull()) << i;
    EXPECT_EQ(n["steps_to_absorption_reason"].toString(), "overflow") << i;
    EXPECT_TRUE(n["steps_to_absorption_variance"].isNull()) << i;
    EXPECT_EQ(n["steps_to_absorption_variance_reason"].toString(), "overflow") << i;
    EXPECT_NEAR(n["absorption"].toArray()[0].toDouble(), 1.0, 1e-9) << i;
    EXPECT_FALSE(n.contains("absorption_reason")) << i;
    // A transient state's stationary probability does not apply: no reason.
    EXPECT_TRUE(n["stationary"].isNull()) << i;
    EXPECT_FALSE(n.contains("stationary_reason")) << i;
  }
  const QJsonObject bound = o["error_bound"].toObject();
  EXPECT_LE(bound["probability"].toDouble(1), 1e-9);
  EXPECT_LE(bound["steps"].toDouble(1), 1e-6);
}

TEST_F(Analyze, RecurrenceTimesAndClassMeasures) {
  // classes.net: {T0, T1} transient; A stays for ever; B <-> C alternate;
  // the second A has no arc and stays.
  {
    const Result r = RunAnalyze({Path("classes.net")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = Parse(r.out);
    const QJsonArray nodes = o["nodes"].toArray();
    ASSERT_EQ(nodes.size(), 6);
    const double recurrence[] = {-1, 1, 2, -1, 2, 1};  // -1: does not apply
    for (int i = 0; i < 6; ++i) {
      const QJsonObject n = nodes[i].toObject();
      if (recurrence[i] < 0) {
        EXPECT_TRUE(n.contains("recurrence_time") && n["recurrence_time"].isNull()) << i;
        EXPECT_FALSE(n.contains("recurrence_time_reason")) << i;
      } else {
        EXPECT_EQ(n["recurrence_time"].toDouble(-1), recurrence[i]) << i;
      }
    }
    const QJsonArray classes = o["classes"].toArray();
    ASSERT_EQ(classes.size(), 4);
    const QJsonObject transient = classes[0].toObject();
    EXPECT_TRUE(transient.contains("reversible") && transient["reversible"].isNull());
    EXPECT_TRUE(transient.contains("entropy_rate") && transient["entropy_rate"].isNull());
    EXPECT_FALSE(transient.contains("reversible_reason"));
    EXPECT_FALSE(transient.contains("entropy_rate_reason"));
    for (int c = 1; c < 4; ++c) {
      const QJsonObject cls = classes[c].toObject();
      EXPECT_TRUE(cls["reversible"].toBool(false)) << c;
      EXPECT_EQ(cls["entropy_rate"].toDouble(-1), 0.0) << c;
    }
  }
  // A 3-cycle that stays with 1/2: ln 2 nats a step, one-way flow. Beside
  // it a reflecting walk of 300 states that goes up with 1/8 and down with
  // 7/8: its far states have stationary probabilities near 7^-300, whose
  // inverses cannot be had to 1e-6 from an absolute bound.
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> s;
  for (int i = 0; i < 303; ++i) s.push_back(Node(net, NODE_STATE, ""));
  for (size_t i = 0; i < 3; ++i) Arc(net, s[i], s[(i + 1) % 3], 0.5);
  for (size_t i = 3; i < 302; ++i) {
    Arc(net, s[i], s[i + 1], 0.125);
    Arc(net, s[i + 1], s[i], 0.875);
  }
  ASSERT_TRUE(doc.OnSaveDocument(Path("measures.net"), nullptr));
  const Result r = RunAnalyze({Path("measures.net")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = Parse(r.out);
  const QJsonArray classes = o["classes"].toArray();
  ASSERT_EQ(classes.size(), 2);
  const QJsonObject cycle = classes[0].toObject();
  EXPECT_FALSE(cycle["reversible"].toBool(true));
  EXPECT_NEAR(cycle["entropy_rate"].toDouble(), std::log(2.0), 1e-15);
  const QJsonObject walk = classes[1].toObject();
  EXPECT_TRUE(walk["reversible"].toBool(false));
  const QJsonArray nodes = o["nodes"].toArray();
  EXPECT_NEAR(nodes[0].toObject()["recurrence_time"].toDouble(), 3.0, 3e-15);
  // pi_0 of the walk is 6/7 (1 - 7^-300): returns in 7/6 steps.
  EXPECT_NEAR(nodes[3].toObject()["recurrence_time"].toDouble(), 7.0 / 6.0, 1e-14);
  const QJsonObject far = nodes[302].toObject();
  EXPECT_TRUE(far["recurrence_time"].isNull());
  EXPECT_EQ(far["recurrence_time_reason"].toString(), "inaccurate");
}

// A small file can describe a chain whose absorption table (a column per
// closed class for every state) would take gigabytes to hold or to print:
// it is refused with the sizes and the option that raises the limit.
TEST_F(Analyze, AbsorptionTablesPastTheLimitAreRefusedWithTheirSize) {
  {
    // Isolated states: each one its own closed class.
    CWendrelDoc doc;
    for (int i = 0; i < 20000; ++i) Node(doc.GetNetwork(), NODE_STATE, "");
    ASSERT_TRUE(doc.OnSaveDocument(Path("isolated.net"), nullptr));
  }
  {
    // 30 transient states in a line, each with an absorbing state beside it,
    // and one at the end: 30 rows of 31 columns to solve, 61 of 31 to print.
    CWendrelDoc doc;
    CNetwork& net = doc.GetNetwork();
    NodeHandle previous = Node(net, NODE_INITIAL, "t0");
    for (int i = 1; i <= 30; ++i) {
      const NodeHandle next = Node(net, NODE_STATE, "t" + std::to_string(i));
      Arc(net, previous, Node(net, NODE_STATE, "a" + std::to_string(i)), 0.5);
      Arc(net, previous, next, 0.5);
      previous = next;
    }
    ASSERT_TRUE(doc.OnSaveDocument(Path("fan.net"), nullptr));
  }
  const struct {
    QStringList args;
    int status;
    const char* mention;
  } cases[] = {
      {{Path("isolated.net")}, 1, "20000 states times 20000 closed classes"},
      {{Path("fan.net"), "--max-absorption", "500"}, 1, "30 states times 31 closed classes"},
      {{Path("fan.net"), "--max-absorption", "1000"}, 1, "61 states times 31 closed classes"},
      {{Path("fan.net"), "--max-absorption", "1891"}, 0, ""},
  };
  for (const auto& c : cases) {
    const Result r = RunAnalyze(c.args);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(r.status, c.status) << what;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << what;
      EXPECT_TRUE(r.err.contains(c.mention)) << what << ": " << r.err.toStdString();
      EXPECT_TRUE(r.err.contains("--max-absorption")) << what;
    } else {
      const QJsonArray nodes = Parse(r.out)["nodes"].toArray();
      ASSERT_EQ(nodes.size(), 61) << what;
      EXPECT_EQ(nodes[0].toObject()["absorption"].toArray().size(), 31) << what;
    }
  }
}

TEST_F(Analyze, EmptyNetworkHasNoClasses) {
  CWendrelDoc doc;
  ASSERT_TRUE(doc.OnSaveDocument(Path("empty.net"), nullptr));
  const Result r = RunAnalyze({Path("empty.net")});
  ASSERT_EQ(r.status, 0);
  const QJsonObject o = Parse(r.out);
  EXPECT_EQ(o["states"].toInt(), 0);
  EXPECT_EQ(o["classes"].toArray(), QJsonArray());
  EXPECT_EQ(o["nodes"].toArray(), QJsonArray());
}

TEST_F(Analyze, ErrorsAndTheirExitStatus) {
  QFile bad(Path("bad.net"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray::fromHex("660000000000"));
  bad.close();
  const struct {
    QStringList args;
    int status;
    const char* mention;
  } cases[] = {
      {{}, 1, "one file"},
      {{Path("classes.net"), Path("classes.net")}, 1, "one file"},
      {{Path("classes.net"), "--frobnicate"}, 1, "frobnicate"},
      {{Path("classes.net"), "--target"}, 1, "target"},
      {{Path("classes.net"), "--target", "T9"}, 1, "T9"},
      {{Path("classes.net"), "--target", "note"}, 1, "note"},
      {{Path("missing.net")}, 2, "missing.net"},
      {{Path("bad.net"), "--target", "A"}, 2, "bad.net"},
      {{Path("classes.net"), "--max-absorption", "0"}, 1, "max-absorption"},
      {{Path("classes.net"), "--max-absorption", "many"}, 1, "max-absorption"},
  };
  for (const auto& c : cases) {
    const Result r = RunAnalyze(c.args);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_TRUE(r.err.contains(c.mention)) << what << ": " << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << what;
  }
}

// The measures of closed classes that take them dense: a reversible pair
// whose values have closed forms, a one-way lazy cycle (not reversible), a
// periodic pair (no second eigenvalue below 1), a class past the size the
// dense methods take, and a transient class, for which none applies.
TEST_F(Analyze, KemenyConstantAndSpectralMeasures) {
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> s;
  for (int i = 0; i < 509; ++i) s.push_back(Node(net, NODE_STATE, "s" + std::to_string(i)));
  // 0 <-> 1 with 1/2 and 1/4: K = 1 / (p + q) = 4/3, lambda = 1/4.
  Arc(net, s[0], s[1], 0.5);
  Arc(net, s[1], s[0], 0.25);
  for (size_t i = 2; i < 5; ++i) Arc(net, s[i], s[2 + (i - 1) % 3], 0.5);  // 2 -> 3 -> 4 -> 2
  Arc(net, s[5], s[6], 1.0);
  Arc(net, s[6], s[5], 1.0);
  Arc(net, s[7], s[0], 0.5);                                                   // transient
  for (size_t i = 8; i < 509; ++i) Arc(net, s[i], s[8 + (i - 7) % 501], 0.5);  // 501 states
  ASSERT_TRUE(doc.OnSaveDocument(Path("dense.net"), nullptr));
  const Result r = RunAnalyze({Path("dense.net")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonArray classes = Parse(r.out)["classes"].toArray();
  ASSERT_EQ(classes.size(), 5);
  const QJsonObject pair = classes[0].toObject();
  EXPECT_NEAR(pair["kemeny_constant"].toDouble(), 4.0 / 3.0, 4e-16);
  EXPECT_NEAR(pair["slem"].toDouble(), 0.25, 1e-15);
  EXPECT_NEAR(pair["spectral_gap"].toDouble(), 0.75, 1e-15);
  // ceil(ln(4 / (1/3)) / 0.75) = ceil(3.313...) = 4.
  EXPECT_EQ(pair["mixing_time_bound"].toDouble(), 4.0);
  const QJsonObject cycle = classes[1].toObject();
  // Eigenvalues 1/2 + 1/2 w, w a cube root of 1: K = sum 1 / (1 - lambda) = 2.
  EXPECT_NEAR(cycle["kemeny_constant"].toDouble(), 2.0, 1e-15);
  for (const char* key : {"slem", "spectral_gap", "mixing_time_bound"}) {
    EXPECT_TRUE(cycle[key].isNull()) << key;
    EXPECT_EQ(cycle[QString(key) + "_reason"].toString(), "not_reversible") << key;
  }
  const QJsonObject periodic = classes[2].toObject();
  EXPECT_NEAR(periodic["kemeny_constant"].toDouble(), 0.5, 1e-15);
  EXPECT_TRUE(periodic["slem"].isNull());
  EXPECT_FALSE(periodic.contains("slem_reason"));
  const QJsonObject transient = classes[3].toObject();
  for (const char* key : {"kemeny_constant", "slem", "spectral_gap", "mixing_time_bound"}) {
    EXPECT_TRUE(transient.contains(key) && transient[key].isNull()) << key;
    EXPECT_FALSE(transient.contains(QString(key) + "_reason")) << key;
  }
  const QJsonObject large = classes[4].toObject();
  EXPECT_EQ(large["states"].toArray().size(), 501);
  for (const char* key : {"kemeny_constant", "slem", "spectral_gap", "mixing_time_bound"}) {
    EXPECT_TRUE(large[key].isNull()) << key;
    EXPECT_EQ(large[QString(key) + "_reason"].toString(), "too_large") << key;
  }
}

// --passage-matrix: a header of the names (quoted where CSV needs it), a row
// per state; within a closed class the passage times and, on the diagonal,
// the recurrence times; empty cells across classes and from transient
// states.
TEST_F(Analyze, PassageMatrixAsCsv) {
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  const NodeHandle a = Node(net, NODE_STATE, "a");
  const NodeHandle b = Node(net, NODE_STATE, "b, too");
  const NodeHandle t = Node(net, NODE_INITIAL, "t");
  const NodeHandle c = Node(net, NODE_STATE, "c");
  Arc(net, a, b, 0.5);
  Arc(net, b, a, 0.25);
  Arc(net, t, a, 0.5);
  Arc(net, t, c, 0.5);
  ASSERT_TRUE(doc.OnSaveDocument(Path("two.net"), nullptr));
  const Result r = RunAnalyze({Path("two.net"), "--passage-matrix", Path("m.csv")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Parse(r.out)["states"].toInt(), 4);
  QFile csv(Path("m.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().split('\n');
  ASSERT_EQ(lines.size(), 6);  // and the empty one after the last line break
  EXPECT_EQ(lines[0], ",a,\"b, too\",t,c");
  EXPECT_EQ(lines[3], "t,,,,");
  EXPECT_EQ(lines[4], "c,,,,1");
  EXPECT_EQ(lines[5], "");
  // pi = (1/3, 2/3): recurrence 3 and 1.5; a reaches b in 2 steps, b a in 4.
  const struct {
    int line;
    QByteArray name;
    double values[2];
  } rows[] = {{1, "a", {3.0, 2.0}}, {2, "\"b, too\"", {4.0, 1.5}}};
  for (const auto& row : rows) {
    const QList<QByteArray> cells = lines[row.line].split(',');
    // The quoted name holds a comma: it spans two pieces of the split.
    const int first = row.name.contains(',') ? 2 : 1;
    ASSERT_EQ(cells.size(), 4 + first) << row.line;
    EXPECT_EQ(row.name, first == 2 ? cells[0] + "," + cells[1] : cells[0]);
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR(cells[first + j].toDouble(), row.values[j], 4 * 2.3e-16 * row.values[j])
          << row.line;
    EXPECT_EQ(cells[first + 2], "");
    EXPECT_EQ(cells[first + 3], "");
  }
}

// Past 5000 states the passage matrix is refused before anything is done:
// a message, exit status 1, no output and no file.
TEST_F(Analyze, PassageMatrixPastItsSizeIsRefused) {
  CWendrelDoc doc;
  for (int i = 0; i < 5001; ++i) Node(doc.GetNetwork(), NODE_STATE, "");
  ASSERT_TRUE(doc.OnSaveDocument(Path("many.net"), nullptr));
  const Result r = RunAnalyze({Path("many.net"), "--passage-matrix", Path("m.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.contains("at most 5000 states; this one has 5001")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("m.csv")));
}

}  // namespace
