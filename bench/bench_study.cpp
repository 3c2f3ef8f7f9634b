// A parameter study of 101 points on a chain of 10^4 states against 101
// separate computations done as wendrel-cli does them (calc: the document
// opened, which propagates; analyze: the network read, the chain taken out
// and analysed), each from a file with the variables bound to the point's
// values. Printing is left out of the separate runs, which favours them.
// The study's benchmarks report `ratio`: their time over the time of the
// separate runs measured before them in the same run; and `cpu_ratio`, the
// same for the processor time of all threads.
//   bench_study [--benchmark_filter=...]
#include <benchmark/benchmark.h>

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

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> seconds;
  return seconds;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of the whole process, every thread included: on a
// machine that other work keeps busy the time on the clock says little.
double ProcessSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void BM_SeparateCalc(benchmark::State& state, std::string family) {
  const Files& f = MadeFiles(family);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessSeconds();
    double sum = 0.0;
    for (const QString& path : f.points) {
      CWendrelDoc doc;
      doc.OnOpenDocument(path, nullptr);  // propagates 1000 steps, as calc
      sum += doc.GetNetwork().Nodes().begin()->m_node.m_prob;
    }
    benchmark::DoNotOptimize(sum);
    Baselines()["calc " + family] = Seconds(start);
    Baselines()["calc cpu " + family] = ProcessSeconds() - cpu;
  }
}

void BM_SeparateAnalyze(benchmark::State& state, std::string family) {
  const Files& f = MadeFiles(family);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessSeconds();
    for (const QString& path : f.points) {
      CNetwork net;
      COptionDlg settings;
      ReadNetworkFile(path, net, settings, nullptr);
      const MarkovChain chain = ExtractChain(net);
      net.Clear();
      benchmark::DoNotOptimize(AnalyzeChain(chain));
    }
    Baselines()["analyze " + family] = Seconds(start);
    Baselines()["analyze cpu " + family] = ProcessSeconds() - cpu;
  }
}

void BM_Study(benchmark::State& state, std::string family, StudyMeasure measure,
              std::string baseline) {
  const Files& f = MadeFiles(family);
  StudyDefinition d;
  d.ranges = {{"p", PointValue(0), PointValue(kPoints - 1), kPoints}};
  d.tied = {{"q", "0.8 - p"}};
  d.measure = measure;
  d.states = {"S0", "S5000"};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessSeconds();
    // As wendrel-cli sweep does it: the file read once, the study prepared
    // and run on the machine's cores.
    CNetwork net;
    COptionDlg settings;
    ReadNetworkFile(f.study, net, settings, nullptr);
    settings.ParseVariables();
    d.steps = settings.m_iterations;
    auto prepared = Study::Prepare(net, settings.m_variables, d);
    net.Clear();
    const auto points = std::get<Study>(prepared).Run();
    benchmark::DoNotOptimize(points);
    const double seconds = Seconds(start);
    const double cpuSeconds = ProcessSeconds() - cpu;
    const auto it = Baselines().find(baseline + " " + family);
    if (it != Baselines().end()) state.counters["ratio"] = seconds / it->second;
    // The processor time spent, all threads: the part of the gain that does
    // not come from the second core.
    const auto itCpu = Baselines().find(baseline + " cpu " + family);
    if (itCpu != Baselines().end()) state.counters["cpu_ratio"] = cpuSeconds / itCpu->second;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_SeparateCalc, line, std::string("line"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Study, probability_line, std::string("line"), StudyMeasure::Probability,
                  std::string("calc"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SeparateAnalyze, line, std::string("line"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Study, stationary_line, std::string("line"), StudyMeasure::Stationary,
                  std::string("analyze"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SeparateAnalyze, random, std::string("random"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Study, stationary_random, std::string("random"), StudyMeasure::Stationary,
                  std::string("analyze"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
