// A parameter study of 101 points on a chain of 10^4 states against 101
// separate computations done as wendrel-cli does them (calc: the document
// opened, which propagates; analyze: the network read, the chain taken out
// and analysed), each from a file with the variables bound to the point's
// values. Printing is left out of the separate runs, which favours them.
// Each benchmark reports `ratio`: the study's time over the separate runs'
// time, both measured in turns in the same run (see BM_Compare).
//   bench_study [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "chain_analysis.h"
#include "markov_chain.h"
#include "network_file.h"
#include "option_settings.h"
#include "study.h"
#include "wendrel_doc.h"

namespace {

constexpr int kStates = 10000;
constexpr int kPoints = 101;

// Families of chains, each a walk on a line of states that goes up with p and
// down with q = 0.8 - p (the ends hold what would leave them), and:
//  line: nothing more (the reduction solves it in one pass);
//  random: two arcs of 0.1 to random states, which make one class with
//  fill-in everywhere (the iterative solvers' case).
void Build(CWendrelDoc& doc, const std::string& family) {
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> s;
  s.reserve(kStates);
  for (int i = 0; i < kStates; ++i) {
    CNetNode n;
    n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    n.m_name = "S" + std::to_string(i);
    n.m_pos = {i % 100 * 30, i / 100 * 30};
    s.push_back(net.AddNode(n));
  }
  const auto arc = [&](int from, int to, const char* var, double p) {
    CNetArc a;
    a.m_var = var;
    a.m_prob = p;
    net.AddArc(a, s[static_cast<size_t>(from)], s[static_cast<size_t>(to)]);
  };
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, kStates - 1);
  for (int i = 0; i < kStates; ++i) {
    if (i + 1 < kStates) arc(i, i + 1, "p", 0.4);
    if (i > 0) arc(i, i - 1, "q", 0.4);
    if (family == "random")
      for (int k = 0; k < 2; ++k) arc(i, pick(rng), "", 0.1);
  }
  doc.Settings().m_variablesText = "p 0.4 q 0.4";
}

struct Files {
  QTemporaryDir dir;
  QString study;                // the network as it is
  std::vector<QString> points;  // bound to each point's values
};

double PointValue(int k) {
  return 0.05 + (0.7 * k) / (kPoints - 1);
}

const Files& MadeFiles(const std::string& family) {
  static std::map<std::string, Files> made;
  auto it = made.find(family);
  if (it != made.end()) return it->second;
  Files& f = made[family];
  CWendrelDoc doc;
  Build(doc, family);
  f.study = f.dir.filePath(QStringLiteral("study.net"));
  doc.OnSaveDocument(f.study, nullptr);
  for (int k = 0; k < kPoints; ++k) {
    const double p = PointValue(k);
    BindVariables(doc.GetNetwork(), {{"p", p}, {"q", 0.8 - p}});
    f.points.push_back(f.dir.filePath(QStringLiteral("point%1.net").arg(k)));
    doc.OnSaveDocument(f.points.back(), nullptr);
  }
  return f;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of the whole process, every thread included: on a
// machine that other work keeps busy the time on the clock says little.
double ProcessSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Timing {
  double wall = 1e300;
  double cpu = 1e300;
};

// Runs `work` and keeps the least wall and processor times seen.
template <typename Work>
void Time(Timing& t, Work work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ProcessSeconds();
  work();
  t.wall = std::min(t.wall, Seconds(start));
  t.cpu = std::min(t.cpu, ProcessSeconds() - cpu);
}

// 101 calc runs as wendrel-cli does them: the document opened, which
// propagates the file's steps.
void SeparateCalc(const Files& f) {
  double sum = 0.0;
  for (const QString& path : f.points) {
    CWendrelDoc doc;
    doc.OnOpenDocument(path, nullptr);
    sum += doc.GetNetwork().Nodes().begin()->m_node.m_prob;
  }
  benchmark::DoNotOptimize(sum);
}

// 101 analyze runs: the network read, the chain taken out and analysed.
void SeparateAnalyze(const Files& f) {
  for (const QString& path : f.points) {
    CNetwork net;
    COptionDlg settings;
    ReadNetworkFile(path, net, settings, nullptr);
    const MarkovChain chain = ExtractChain(net);
    net.Clear();
    benchmark::DoNotOptimize(AnalyzeChain(chain));
  }
}

// As wendrel-cli sweep does it: the file read once, the study prepared and
// run on the machine's cores.
void RunStudy(const Files& f, StudyMeasure measure) {
  StudyDefinition d;
  d.ranges = {{"p", PointValue(0), PointValue(kPoints - 1), kPoints}};
  d.tied = {{"q", "0.8 - p"}};
  d.measure = measure;
  d.states = {"S0", "S5000"};
  CNetwork net;
  COptionDlg settings;
  ReadNetworkFile(f.study, net, settings, nullptr);
  settings.ParseVariables();
  d.steps = settings.m_iterations;
  auto prepared = Study::Prepare(net, settings.m_variables, d);
  net.Clear();
  benchmark::DoNotOptimize(std::get<Study>(prepared).Run());
}

// The separate runs and the study, taken in turns `rounds` times so that
// both see the same load; the least time of each is kept. Reports the
// study's time over the separate runs' (`ratio`), the same for processor
// time over all threads (`cpu_ratio`: the part of the gain that does not
// come from the second core), and the separate runs' least time
// (`separate_s`).
void BM_Compare(benchmark::State& state, std::string family, StudyMeasure measure, int rounds) {
  const Files& f = MadeFiles(family);
  const bool propagation = measure == StudyMeasure::Probability || measure == StudyMeasure::Time;
  for (auto _ : state) {
    Timing separate, study;
    for (int r = 0; r < rounds; ++r) {
      Time(separate, [&] { propagation ? SeparateCalc(f) : SeparateAnalyze(f); });
      Time(study, [&] { RunStudy(f, measure); });
    }
    state.SetIterationTime(study.wall);
    state.counters["ratio"] = study.wall / separate.wall;
    state.counters["cpu_ratio"] = study.cpu / separate.cpu;
    state.counters["separate_s"] = separate.wall;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Compare, probability_line, std::string("line"), StudyMeasure::Probability, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Compare, stationary_line, std::string("line"), StudyMeasure::Stationary, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Compare, stationary_random, std::string("random"), StudyMeasure::Stationary, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
