/*
 * Runs the sweep command as a separate process and checks its rows, formulas, messages and exit
 * codes. The fixture builds one network in m_doc and saves it as study.net. The main test sweeps
 * that file, then for each row binds the same p and q in m_doc, saves point.net and asks calc or
 * analyze for the numbers, which must agree to the last bit. The output passes through Lines,
 * Fields and Number on its way to a comparison. The other tests cover refused input, exact
 * formulas, help and two swept variables.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <bit>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text_values.h"
#include "variables.h"
#include "wendrel_doc.h"

#include "run_cli.h"

namespace {

using Result = CliResult;

// Puts the command in front of its arguments and hands over to the shared runner; the leading ::
// names that one and not this wrapper.
Result RunCli(const QString& command, const QStringList& args) {
  return ::RunCli(QStringList(command) + args);
}

// A CSV record of the plain kind the tools write (quotes only around
// fields that need them).
std::vector<std::string> Fields(const QByteArray& line) {
  // Starting with one field means an empty line gives one empty field, and a comma at the end of a
  // line gives a last empty one, as in rows whose reason is empty.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // Inside quotes a doubled quote stands for one quote character, and the second is skipped so
      // that it does not end the quoting: "a""b" in quotes reads as a"b.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      // Only a comma outside quotes separates.
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Dropping empty lines keeps the final newline from counting as a row, so the sizes the tests
// assert are the header plus the data rows.
std::vector<QByteArray> Lines(const QByteArray& out) {
  std::vector<QByteArray> lines;
  for (const QByteArray& l : out.split('\n'))
    if (!l.isEmpty()) lines.push_back(l);
  return lines;
}

// Comparing the bits is stricter than ==: it tells 0 from -0 and leaves no room for rounding in
// the last digit.
uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

double Number(const std::string& text) {
  const std::optional<double> v = ParseNumber(text);
  EXPECT_TRUE(v) << text;
  return v.value_or(-1.0);
}

// A gambler's ruin on S0..S4 (S2 initial; S1..S3 go up with p, down with
// q), a birth-death chain B0..B3 closed on itself (up with p, down with q,
// the rest staying), and W, which leaves 0.7 to S4 and p to S0: over 1 once
// p passes 0.3. A comment node and an arc into it are ignored by the chain
// and shift the node positions off the state positions.
class Sweep : public ::testing::Test {
 protected:
  // The order of creation is relied on: the comment takes position 0, S0 to S4 take 1 to 5, B0 to
  // B3 take 6 to 9 and W takes 10. The main test finds analyze's nodes by these numbers, so a node
  // added in between means changing its lookup too.
  void SetUp() override {
    const NodeHandle note = Node(NODE_COMMENT, "note");
    for (int k = 0; k <= 4; ++k)
      m_s.push_back(Node(k == 2 ? NODE_INITIAL : NODE_STATE, "S" + std::to_string(k)));
    for (int k = 0; k <= 3; ++k) m_b.push_back(Node(NODE_STATE, "B" + std::to_string(k)));
    const NodeHandle w = Node(NODE_STATE, "W");
    // S0 and S4 get no arcs out, so the walk ends in either of them for good.
    for (int k = 1; k <= 3; ++k) {
      Arc(m_s[k], m_s[k + 1], "p");
      Arc(m_s[k], m_s[k - 1], "q");
    }
    for (int k = 0; k < 3; ++k) {
      Arc(m_b[k], m_b[k + 1], "p");
      Arc(m_b[k + 1], m_b[k], "q");
    }
    Arc(w, m_s[4], "", 0.7);
    Arc(w, m_s[0], "p");
    Arc(m_b[0], note, "", 0.25);
    // With the saved p of 0.4, W leaves 1.1 and the file as it stands is no chain. The sweeps
    // succeed only because the swept values replace the saved ones.
    SaveWith({{"p", 0.4}, {"q", 0.6}}, "study.net");
  }
  NodeHandle Node(int32_t kind, const std::string& name) {
    CNetNode n;
    n.m_kind = kind;
    n.m_name = name;
    return m_doc.GetNetwork().AddNode(n);
  }
  // An arc with a variable keeps the probability 0 until SaveWith binds it; an empty name makes p
  // a constant, as for the 0.7 out of W.
  void Arc(NodeHandle from, NodeHandle to, const std::string& var, double p = 0.0) {
    CNetArc a;
    a.m_var = var;
    a.m_prob = p;
    m_doc.GetNetwork().AddArc(a, from, to);
  }
  // The network with its variables bound to `values`, as the options
  // dialog binds them, saved as `name`.
  QString SaveWith(const VariableMap& values, const QString& name) {
    // The binding stays in m_doc after the call, so callers give both p and q each time. Files
    // saved earlier under other names keep their values.
    BindVariables(m_doc.GetNetwork(), values);
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(m_doc.OnSaveDocument(path, nullptr));
    return path;
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }

  QTemporaryDir m_dir;
  CWendrelDoc m_doc;
  std::vector<NodeHandle> m_s, m_b;
};

// The values `calc` prints, by state name (the first of a name).
std::map<std::string, std::pair<double, double>> CalcByName(const QByteArray& out) {
  std::map<std::string, std::pair<double, double>> values;
  const std::vector<QByteArray> lines = Lines(out);
  // Starts at 1 to pass over the header.
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = Fields(lines[k]);
    if (f.size() != 5 || f[1] == "2") continue;
    // Field 2 is the name, field 3 the probability and field 4 the time. emplace keeps the entry
    // already there, so a repeated name does not overwrite the first.
    values.emplace(f[2], std::pair{Number(f[3]), Number(f[4])});
  }
  return values;
}

TEST_F(Sweep, EveryPointEqualsCalcAndAnalyzeOnTheNetworkWithThoseValuesBitForBit) {
  // p from 0 to 0.5 in 11 points, q tied to it: p = 0 changes which arcs
  // count (a structure of its own); p above 0.3 makes W leave more than 1.
  const QStringList range = {"--vary", "p=0:0.5:11", "--set", "q=1-p"};
  const std::vector<std::string> names = {"S1", "S2", "S3", "S4", "B0", "B2", "W"};
  struct Case {
    QString measure;
    QStringList extra;  // for sweep
    QStringList analyzeArgs;
    // Also chooses the reference: a null key compares with calc's columns, another with this
    // member of analyze's nodes.
    const char* key;        // analyze's member; null: calc
    int absorptionOf = -1;  // analyze's closed class column, found by state
  };
  const std::vector<Case> cases = {
      {"probability", {"--steps", "25"}, {}, nullptr},
      {"time", {"--steps", "25"}, {}, nullptr},
      {"probability", {}, {}, nullptr},
      {"probability", {"--steps", "0"}, {}, nullptr},
      {"stationary", {}, {}, "stationary"},
      {"limit", {}, {}, "limit"},
      {"steps_to_absorption", {}, {}, "steps_to_absorption"},
      {"hitting_probability", {"--target", "S4"}, {"--target", "S4"}, "hitting_probability"},
      {"passage_time", {"--target", "B3"}, {"--target", "B3"}, "passage_time"},
      {"absorption:S4", {}, {}, "absorption"},
  };
  const QString file = Path("study.net");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measure.toStdString() + " " + c.extra.join(' ').toStdString());
    QStringList args = QStringList{file} + range + QStringList{"--measure", c.measure} + c.extra;
    args << "--state"
         << "S1,S2,S3,S4,B0,B2,W";
    const Result sweep = RunCli("sweep", args);
    ASSERT_EQ(sweep.status, 0) << sweep.err.toStdString();
    const std::vector<QByteArray> rows = Lines(sweep.out);
    // The header and the 11 points; points without a value still have their row.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "p,S1,S2,S3,S4,B0,B2,W,reason");
    int invalidRows = 0, valuesCompared = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string> f = Fields(rows[r]);
      ASSERT_EQ(f.size(), names.size() + 2);
      const double p = Number(f[0]);
      // The product is formed before the division and the last point is the end of the range
      // itself, because the bits are compared. Row 7 gives 0.5 * 6 / 10 = 3 / 10, the double 0.3;
      // six steps of 0.05 would give 0.30000000000000004 and fall into the branch for p above 0.3.
      const double expectedP = r == 11 ? 0.5 : (0.5 * static_cast<double>(r - 1)) / 10;
      ASSERT_EQ(Bits(p), Bits(expectedP));
      // q is computed in doubles just as the sweep's own q=1-p, so both commands start from the
      // same bits. Each row overwrites point.net.
      const QString point = SaveWith({{"p", p}, {"q", 1 - p}}, QStringLiteral("point.net"));
      if (p > 0.3) {
        // W leaves 0.7 + p: no chain here, and no number.
        ++invalidRows;
        // Column 0 holds p, so state k is in column k + 1, and the reason comes last.
        for (size_t k = 0; k < names.size(); ++k) EXPECT_EQ(f[k + 1], "") << p;
        EXPECT_NE(f.back().find("'W'"), std::string::npos) << f.back();
        continue;
      }
      if (!c.key) {
        // calc gets the same --steps as the sweep. Where the case gives none, both use their
        // defaults, which therefore have to agree.
        QStringList calcArgs{point};
        if (!c.extra.isEmpty()) calcArgs << c.extra;
        const Result calc = RunCli("calc", calcArgs);
        ASSERT_EQ(calc.status, 0) << calc.err.toStdString();
        const auto values = CalcByName(calc.out);
        for (size_t k = 0; k < names.size(); ++k) {
          const auto& [prob, time] = values.at(names[k]);
          const double expected = c.measure == "time" ? time : prob;
          // Both numbers are read back from printed text, so this also fails if either command
          // prints too few digits.
          EXPECT_EQ(Bits(Number(f[k + 1])), Bits(expected)) << names[k] << " p=" << p;
          ++valuesCompared;
        }
        EXPECT_EQ(f.back(), "");
        continue;
      }
      const Result analyze = RunCli("analyze", QStringList{point} + c.analyzeArgs);
      ASSERT_EQ(analyze.status, 0) << analyze.err.toStdString();
      const QJsonObject o = QJsonDocument::fromJson(analyze.out).object();
      const QJsonArray nodes = o["nodes"].toArray();
      // Analyze numbers the nodes by list position; the states follow the
      // comment in the order they were made.
      const auto node = [&](const std::string& name) {
        // S3 is at 1 + 3 = 4, B2 at 6 + 2 = 8 and W at 10, following the order in SetUp.
        const int position = name[0] == 'S'   ? 1 + (name[1] - '0')
                             : name[0] == 'B' ? 6 + (name[1] - '0')
                                              : 10;
        for (const auto& n : nodes)
          if (n.toObject()["index"].toInt() == position) return n.toObject();
        ADD_FAILURE() << "no node " << name;
        return QJsonObject();
      };
      // Stays -1 for the measures other than absorption, which are read by their key instead.
      int closedOfS4 = -1;
      if (c.measure.startsWith("absorption")) {
        const int classOfS4 = node("S4")["class"].toInt();
        const QJsonArray classes = o["classes"].toArray();
        // The absorption array has an entry per closed class only, so the column is the number of
        // closed classes before that of S4. With classes open, closed and then S4's, it is 1. It
        // is looked up anew at each point because p = 0 changes the classes.
        int column = 0;
        for (int k = 0; k < classes.size(); ++k) {
          if (!classes[k].toObject()["closed"].toBool()) continue;
          if (k == classOfS4) closedOfS4 = column;
          ++column;
        }
        ASSERT_GE(closedOfS4, 0);
      }
      for (size_t k = 0; k < names.size(); ++k) {
        const QJsonObject n = node(names[k]);
        const QJsonValue v = closedOfS4 >= 0 ? n["absorption"].toArray()[closedOfS4] : n[c.key];
        if (v.isNull()) {
          // No value in analyze: none in the study, and a reason.
          EXPECT_EQ(f[k + 1], "") << names[k] << " p=" << p;
          EXPECT_NE(f.back(), "") << names[k] << " p=" << p;
          continue;
        }
        ASSERT_NE(f[k + 1], "") << names[k] << " p=" << p << " " << f.back();
        EXPECT_EQ(Bits(Number(f[k + 1])), Bits(v.toDouble())) << names[k] << " p=" << p;
        ++valuesCompared;
      }
    }
    // The points 0.35, 0.4, 0.45 and 0.5; at 0.3 W leaves just 1 and still counts as a chain.
    EXPECT_EQ(invalidRows, 4);
    // Keeps a case from passing with hardly anything compared, as when analyze gives null nearly
    // everywhere. The most possible is 49: seven valid points by seven states.
    EXPECT_GE(valuesCompared, 12);
  }
}

}  // namespace

namespace {

TEST_F(Sweep, BadInputIsRefusedWithAMessageBeforeAnythingIsComputed) {
  const QString file = Path("study.net");
  // Several values sit just past a limit: 10002 points against 10001, and 202 against 201 with two
  // variables. The range for 1/p starts at 0, so its first point already has no value.
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {{"--vary", "p=1:0:11", "--measure", "limit"},
       "the range of 'p' runs backwards, from 1 to 0"},
      {{"--vary", "p=0:1:0", "--measure", "limit"}, "needs from 2 to 10001 points, not 0"},
      {{"--vary", "p=0:1:10002", "--measure", "limit"}, "needs from 2 to 10001 points"},
      {{"--vary", "p=0:1:3", "--vary", "q=0:1:202", "--measure", "limit"},
       "needs from 2 to 201 points when two variables are swept"},
      {{"--vary", "p=0:1:3", "--vary", "p=0:1:3", "--measure", "limit"}, "'p' is swept twice"},
      {{"--vary", "z=0:1:3", "--measure", "limit"}, "no arc uses the variable 'z'"},
      {{"--vary", "p=0:1:3", "--set", "z=1-p", "--measure", "limit"},
       "no arc uses the variable 'z'"},
      {{"--vary", "p=0:1:3", "--set", "q=1-x", "--measure", "limit"}, "'1-x' names 'x'"},
      {{"--vary", "p=0:1:3", "--set", "q=1/p", "--measure", "limit"},
       "'1/p' has no finite value at p=0 (a division by zero?)"},
      {{"--vary", "p=0:1:3", "--set", "q=(1-p", "--measure", "limit"}, "cannot read '(1-p'"},
      {{"--vary", "p=0:1:3", "--set", "q", "--measure", "limit"}, "--set takes NAME=EXPRESSION"},
      {{"--vary", "p=0:1", "--measure", "limit"}, "--vary takes NAME=FROM:TO:POINTS, not 'p=0:1'"},
      {{"--vary", "p=0:x:3", "--measure", "limit"}, "--vary takes NAME=FROM:TO:POINTS"},
      {{"--vary", "p=0:1:3", "--log", "--measure", "limit"},
       "a log scale needs both ends of the range of 'p' above 0"},
      {{"--measure", "limit"}, "--vary is needed"},
      {{"--vary", "p=0:1:3"}, "--measure is needed"},
      {{"--vary", "p=0:1:3", "--measure", "speed"}, "unknown measure 'speed'"},
      {{"--vary", "p=0:1:3", "--measure", "hitting_probability"},
       "hitting_probability needs --target"},
      {{"--vary", "p=0:1:3", "--measure", "passage_time", "--target", "S9"},
       "no state is named 'S9'"},
      {{"--vary", "p=0:1:3", "--measure", "limit", "--target", "S4"},
       "--target is for hitting_probability and passage_time"},
      {{"--vary", "p=0:1:3", "--measure", "limit", "--state", "S1,nope"},
       "no state is named 'nope'"},
      {{"--vary", "p=0:1:3", "--measure", "absorption:nope"}, "no state is named 'nope'"},
      {{"--vary", "p=0:1:3", "--measure", "absorption:"},
       "absorption:NAME needs the name of a state"},
      {{"--vary", "p=0:1:3", "--measure", "probability", "--steps", "-1"},
       "--steps takes a whole number from 0 to 1000000"},
      {{"--vary", "p=0:1:3", "--measure", "limit", "--steps", "5"},
       "--steps is for probability and time"},
      {{"--vary", "p=0:1:3", "--measure", "limit", "--fast"}, "unknown option '--fast'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result r = RunCli("sweep", QStringList{file} + c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    // Exactly one newline: the message is a single line, with no usage text or second complaint
    // after it.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
  // And a file that is not there is a file error, as for every command.
  const Result missing =
      RunCli("sweep", {Path("none.net"), "--vary", "p=0:1:3", "--measure", "limit"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
}

TEST_F(Sweep, ExactPrintsAFormulaPerStateOrRefusesWithTheReason) {
  const QString file = Path("study.net");
  const Result r = RunCli("sweep", {file, "--vary", "p=0:0.3:4", "--set", "q=1-p", "--measure",
                                    "hitting_probability", "--target", "S4", "--state",
                                    "S3,S4,W", "--exact"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  // W leaves 0.7 (seven tenths, as typed) to S4 and p to S0 for good.
  const std::vector<QByteArray> rows = Lines(r.out);
  // The header and a row for each of the three states asked for; the four points of the range give
  // no rows here.
  ASSERT_EQ(rows.size(), 4u) << r.out.toStdString();
  EXPECT_EQ(rows[0], "state,formula,except");
  // A check of the formula below at p = 0.5: 0.375 / 0.5 = 0.75, the chance of a fair walk
  // reaching 4 from 3 before 0.
  const std::vector<std::string> s3 = Fields(rows[1]);
  ASSERT_EQ(s3.size(), 3u);
  EXPECT_EQ(s3[0], "S3");
  // From S3 of the walk S0..S4: (1 - r^3) / (1 - r^4) with r = q/p, reduced.
  EXPECT_EQ(s3[1], "(p^3 - p^2 + p)/(2*p^2 - 2*p + 1)");
  // Where an arc vanishes; quoted for the separator in it.
  EXPECT_EQ(s3[2], "p=0; p=1");
  // S4 is the target itself, so its probability is 1 whatever p is.
  EXPECT_EQ(rows[2], "S4,1,\"p=0; p=1\"");
  // W stays put with whatever 0.7 and p leave over, so it ends in S4 with 0.7 / (0.7 + p), which
  // is 7 / (10p + 7) in whole numbers. At p = 0.3 that is 0.7.
  EXPECT_EQ(rows[3], "W,(7)/(10*p + 7),\"p=0; p=1\"");

  // The probability case gives no --steps, and the default is already above the 200 that exact
  // formulas allow.
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {{"--measure", "time", "--steps", "5"}, "not for time"},
      {{"--measure", "probability"}, "more than 200; choose fewer steps"},
      {{"--measure", "absorption:S1"}, "'S1' is not in a closed class"},
      {{"--measure", "hitting_probability", "--target", "S4", "--set", "q=1/(1+p)"},
       "divides by an expression of the variable"},
      {{"--measure", "hitting_probability", "--target", "S4", "--vary", "q=0:1:3"},
       "one swept variable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QStringList args{file, "--vary", "p=0:1:3", "--exact"};
    // q is tied to p unless the case gives it an expression or a range of its own, so that no case
    // defines q twice.
    if (!c.args.contains("q=0:1:3") && !c.args.join(' ').contains("q=1/")) args << "--set" << "q=1-p";
    const Result bad = RunCli("sweep", args + c.args);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(bad.err.contains(c.message)) << bad.err.toStdString();
  }
}

TEST_F(Sweep, HelpNamesTheCommandAndItsOptions) {
  const Result r = RunCli("sweep", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.startsWith("usage: wendrel-cli sweep FILE --vary V=FROM:TO:POINTS"))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("absorption:NAME"));
  // Here --help takes the place of the command, which asks for the general help; it has to list
  // sweep as well.
  const Result all = RunCli("--help", {});
  EXPECT_TRUE(all.out.contains("  sweep FILE --vary")) << all.out.toStdString();
}

TEST_F(Sweep, TwoVariablesGiveARowPerPairTheLastVaryingFastest) {
  const Result r =
      RunCli("sweep", {Path("study.net"), "--vary", "p=0:0.5:3", "--vary", "q=0.25:0.75:2",
                       "--measure", "probability", "--steps", "3", "--state", "S0"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const std::vector<QByteArray> rows = Lines(r.out);
  // The header and 3 x 2 pairs.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "p,q,S0,reason");
  const char* pairs[] = {"0,0.25,",    "0,0.75,",   "0.25,0.25,",
                         "0.25,0.75,", "0.5,0.25,", "0.5,0.75,"};
  for (size_t k = 0; k < 6; ++k)
    EXPECT_TRUE(rows[k + 1].startsWith(pairs[k])) << rows[k + 1].toStdString();
  // p = 0.5 leaves W with 1.2: no value, and the reason says why.
  EXPECT_EQ(Fields(rows[5])[2], "");
  // At this pair only W is over 1, as the others leave at most 0.5 + 0.25, so the reason names W
  // alone. With q = 0.75 in the next row, S1 to S3 would leave 1.25 too.
  EXPECT_EQ(Fields(rows[5])[3], "not a Markov chain: probabilities adding up to more than 1 ('W')");
  // From S2 with (p, q) = (0, 0.25): S1 holds 0.25 after one step, S0
  // 0.0625 after two (S1 then holding 0.375), and 0.0625 + 0.375 / 4 after
  // three.
  EXPECT_EQ(Number(Fields(rows[1])[2]), 0.15625);
}

}  // namespace
