// An imported chain computes what its matrix says: the propagation after
// import against the matrix power, for every format.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chain_formats.h"
#include "formats_fixtures.h"
#include "propagate.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using Matrix = std::vector<std::vector<double>>;

// Random stochastic rows, some sparse; the diagonal is what is left.
Matrix RandomChain(unsigned seed, size_t s) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Matrix p(s, std::vector<double>(s, 0.0));
  for (size_t i = 0; i < s; ++i) {
    double left = 1.0;
    for (size_t j = 0; j < s; ++j) {
      if (j == i || rng() % 3 == 0) continue;
      const double v = left * u(rng) * 0.5;
      p[i][j] = v;
      left -= v;
    }
    double others = 0.0;
    for (size_t j = 0; j < s; ++j)
      if (j != i) others += p[i][j];
    p[i][i] = 1.0 - others;
  }
  return p;
}

std::string N(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string Name(size_t i) {
  return "s" + std::to_string(i);
}

// The same chain written the way each format writes it by hand, with
// `initial` (or none, -1) where the format can say it.
struct Written {
  const char* format;
  QByteArray text;
  QByteArray labels;
  bool hasInitial;
};

std::vector<Written> WriteAll(const Matrix& p, int initial) {
  const size_t s = p.size();
  std::string edges = "from;to;probability\n", named = "", bare, tra, lab, dot, json;
  size_t count = 0;
  for (size_t j = 0; j < s; ++j) named += "," + Name(j);
  named += "\n";
  dot = "digraph {\n";
  json = "{\"nodes\": [";
  for (size_t i = 0; i < s; ++i) {
    named += Name(i);
    dot += "  " + Name(i) + (static_cast<int>(i) == initial ? " [style=filled]" : "") + ";\n";
    json += std::string(i ? ", " : "") + "{\"name\": \"" + Name(i) +
            "\", \"kind\": " + (static_cast<int>(i) == initial ? "1" : "0") + "}";
    for (size_t j = 0; j < s; ++j) {
      named += "," + N(p[i][j]);
      bare += (j ? "\t" : "") + N(p[i][j]);
      if (p[i][j] == 0.0) continue;
      edges += Name(i) + ";" + Name(j) + ";" + N(p[i][j]) + "\n";
      tra += std::to_string(i) + " " + std::to_string(j) + " " + N(p[i][j]) + "\n";
      ++count;
    }
    named += "\n";
    bare += "\r\n";
  }
  json += "], \"arcs\": [";
  bool first = true;
  for (size_t i = 0; i < s; ++i)
    for (size_t j = 0; j < s; ++j) {
      if (i == j || p[i][j] == 0.0) continue;
      dot += "  " + Name(i) + " -> " + Name(j) + " [label=\"" + N(p[i][j]) + "\"];\n";
      json += std::string(first ? "" : ", ") + "{\"from\": " + std::to_string(i) +
              ", \"to\": " + std::to_string(j) + ", \"probability\": " + N(p[i][j]) + "}";
      first = false;
    }
  dot += "}\n";
  json += "]}";
  tra = std::to_string(s) + " " + std::to_string(count) + "\n" + tra;
  lab = "0=\"init\" 1=\"deadlock\"\n";
  if (initial >= 0) lab += std::to_string(initial) + ": 0\n";
  const auto B = [](const std::string& t) { return QByteArray::fromStdString(t); };
  return {{"edges", B(edges), {}, false},    {"matrix", B(named), {}, false},
          {"matrix", B(bare), {}, false},    {"prism", B(tra), B(lab), initial >= 0},
          {"dot", B(dot), {}, initial >= 0}, {"json", B(json), {}, initial >= 0}};
}

// pi_0 P^k, pi_0 being the initial state or an even spread.
std::vector<double> MatrixPower(const Matrix& p, int initial, int steps) {
  const size_t s = p.size();
  std::vector<double> pi(s, initial >= 0 ? 0.0 : 1.0 / static_cast<double>(s));
  if (initial >= 0) pi[static_cast<size_t>(initial)] = 1.0;
  for (int k = 0; k < steps; ++k) {
    std::vector<double> next(s, 0.0);
    for (size_t i = 0; i < s; ++i)
      for (size_t j = 0; j < s; ++j) next[j] += pi[i] * p[i][j];
    pi = next;
  }
  return pi;
}

TEST(ImportedChain, ComputesTheMatrixPower) {
  constexpr int kSteps = 60;
  for (const unsigned seed : {1u, 2u, 3u}) {
    const Matrix p = RandomChain(seed, 3 + seed * 2);
    for (const int initial : {-1, 1}) {
      for (const Written& w : WriteAll(p, initial)) {
        SCOPED_TRACE(std::string(w.format) + ", seed " + std::to_string(seed) + ", initial " +
                     std::to_string(initial));
        const SiblingReader labels = [&w](const QString&) -> std::optional<QByteArray> {
          if (w.labels.isEmpty()) return std::nullopt;
          return w.labels;
        };
        ImportResult read = FindChainFormat(w.format)->read(w.text, labels, {});
        ASSERT_TRUE(read.Ok()) << read.error.Text().toStdString();
        EXPECT_TRUE(read.chain->warnings.isEmpty());
        CNetwork& net = read.chain->network;
        ASSERT_EQ(net.CountStates(), static_cast<int>(p.size()));
        Propagate(net, kSteps);
        const std::vector<double> want = MatrixPower(p, w.hasInitial ? initial : -1, kSteps);
        std::map<std::string, double> got;
        for (const NodeEntry& e : net.Nodes()) got[e.m_node.m_name] = e.m_node.m_prob;
        for (size_t i = 0; i < p.size(); ++i) {
          // Files without names name the states by their numbers.
          const std::string name = got.count(Name(i)) ? Name(i) : std::to_string(i);
          ASSERT_TRUE(got.count(name)) << name;
          EXPECT_NEAR(got[name], want[i], 1e-12) << name;
        }
      }
    }
  }
}

TEST(ImportedChain, CsvTellsTheMatrixFromTheEdgeList) {
  const struct {
    const char* text;
    int states, arcs;
  } cases[] = {
      {",A,B\nA,0.5,0.5\nB,0,1\n", 2, 1},           // an empty corner
      {"0.5,0.5,0\n0,1,0\n0.25,0.25,0.5\n", 3, 3},  // a square of numbers
      {"0.5 ; 0.5\n0 ; 1\n", 2, 1},                 // two columns
      {"A,B,0.5\nB,A,1\n", 2, 2},                   // names and numbers
      {"0,1,0.5\n1,0,1\n", 2, 2},                   // numbers, not square
      {"from,to,probability\n1,2,0.5\n2,1,1\n3,1,0.5\n", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ImportResult r = ReadCsv(QByteArray(c.text));
    ASSERT_TRUE(r.Ok()) << r.error.Text().toStdString();
    EXPECT_EQ(r.chain->network.CountStates(), c.states);
    EXPECT_EQ(r.chain->network.ArcCount(), c.arcs);
  }
}

TEST(ImportedChain, StatesComeInTheOrderTheirRowsBegin) {
  // C is a target before its own row; D only ever receives.
  const ImportResult r = ReadEdgesCsv("A,C,0.5\nB,D,1\nC,A,1\n\"A\",A,0.5\n");
  ASSERT_TRUE(r.Ok());
  std::vector<std::string> names;
  for (const NodeEntry& e : r.chain->network.Nodes()) names.push_back(e.m_node.m_name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  // The diagonal makes no arc.
  EXPECT_EQ(r.chain->network.ArcCount(), 3);
}

TEST(ImportedChain, WarnsAboutRowsThatAreNotProbabilities) {
  const ImportResult r = ReadEdgesCsv("A,B,0.75\nA,C,0.5\nB,A,-0.25\nC,A,1\n");
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.chain->warnings.size(), 1);
  const QString w = r.chain->warnings[0];
  EXPECT_TRUE(w.contains(QStringLiteral("「A」")) && w.contains(QStringLiteral("「B」")) &&
              !w.contains(QStringLiteral("「C」")))
      << w.toStdString();
}

TEST(ImportedChain, FilesBesideAndByExtension) {
  // The labels come from the file beside the transitions; the extension
  // chooses the reader.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&dir](const char* name, const char* text) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("c.tra", "2 2\n0 1 1\n1 0 0.5\n");
  write("c.lab", "0=\"init\"\n1: 0\n");
  ImportResult r = ImportChainFile(dir.filePath("c.tra"), nullptr);
  ASSERT_TRUE(r.Ok()) << r.error.Text().toStdString();
  EXPECT_EQ(std::next(r.chain->network.Nodes().begin())->m_node.m_kind, NODE_INITIAL);

  write("m.csv", ",x,y\nx,0,1\ny,1,0\n");
  r = ImportChainFile(dir.filePath("m.csv"), nullptr);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.chain->network.ArcCount(), 2);

  r = ImportChainFile(dir.filePath("missing.json"), nullptr);
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.error.message.isEmpty());
  EXPECT_EQ(r.error.line, 0);

  // Both files of an export are written, beside each other.
  const CNetwork net = Build({{NODE_INITIAL, "A", {}}, {NODE_STATE, "B", {}}}, {{0, 1, 1.0}});
  QStringList warnings;
  QString error;
  EXPECT_EQ(ExportChainFile(dir.filePath("out.tra"), *FindChainFormat("prism"), {net, COptionDlg()},
                            &warnings, &error),
            ExportOutcome::Written);
  QFile lab(dir.filePath("out.lab"));
  ASSERT_TRUE(lab.open(QIODevice::ReadOnly));
  EXPECT_EQ(lab.readAll(), QByteArray("0=\"init\"\n0: 0\n"));
}

}  // namespace
