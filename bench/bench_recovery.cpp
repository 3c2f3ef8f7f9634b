// The recovery copy of a large document (100000 states, 500000 arcs): how
// long the interface thread stops for it, against what a save of the same
// document into memory takes on that thread (SaveToBuffer), measured first in
// the same run. BM_RecoveryPause reports the ratio as "vs_save" and its
// longest pause as "max_ms" (the first, as "first_ms"); BM_RecoveryWhole times the copy until it is
// on disk (the worker's part included), for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "recovery_copy.h"
#include "wendrel_doc.h"

namespace {

constexpr int kNodes = 100000;
constexpr int kArcsPerNode = 5;

// As bench/make_network builds them, with Japanese names for the longer
// texts.
CWendrelDoc& BigDocument() {
  static CWendrelDoc* doc = [] {
    auto* d = new CWendrelDoc;
    CNetwork& net = d->GetNetwork();
    std::vector<NodeHandle> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
      CNetNode n;
      n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
      n.m_pos = {20 + i % 317 * 30, 20 + i / 317 * 30};
      n.m_name = "状態" + std::to_string(i);
      nodes.push_back(net.AddNode(n));
    }
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> pick(0, kNodes - 1);
    for (int i = 0; i < kNodes; ++i) {
      int added = 0;
      while (added < kArcsPerNode) {
        CNetArc a;
        a.m_prob = 0.9 / kArcsPerNode;
        a.m_var = added == 0 ? "p" : "";
        const int j = pick(rng);
        if (j != i && net.AddArc(a, nodes[i], nodes[j]).second) ++added;
      }
    }
    d->SetModifiedFlag(true);
    return d;
  }();
  return *doc;
}

double g_saveMs = 0;

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_SaveToBuffer(benchmark::State& state) {
  CWendrelDoc& doc = BigDocument();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const QByteArray bytes = doc.SaveToBuffer();
    const double ms = Ms(std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(bytes.constData());
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  g_saveMs = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SaveToBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A change, then the timer's work on the interface thread: the records
// copied and handed to the worker. The worker's part is waited for outside
// the timing.
void BM_RecoveryPause(benchmark::State& state) {
  CWendrelDoc& doc = BigDocument();
  QTemporaryDir folder;
  CRecoveryWriter writer(doc, folder.path());
  // The timer gives the worker seconds to make the first snapshot's memory
  // ready; the first copy here comes after it, as it does in the window.
  writer.WaitForWorker();
  double total = 0, longest = 0, first = -1;
  for (auto _ : state) {
    state.PauseTiming();
    doc.SetZoom(doc.GetZoom() == 1.0 ? 2.0 : 1.0);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    writer.Flush();
    const double ms = Ms(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(ms / 1000);
    total += ms;
    longest = std::max(longest, ms);
    if (first < 0) first = ms;
    state.PauseTiming();
    writer.WaitForWorker();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["max_ms"] = longest;
  state.counters["first_ms"] = first;
  if (g_saveMs > 0) state.counters["vs_save"] = mean / g_saveMs;
  if (writer.CopiesWritten() != static_cast<int>(state.iterations()))
    state.SkipWithError("a copy was not written");
}
BENCHMARK(BM_RecoveryPause)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole copy, until the file and its record are synced to disk.
void BM_RecoveryWhole(benchmark::State& state) {
  CWendrelDoc& doc = BigDocument();
  QTemporaryDir folder;
  CRecoveryWriter writer(doc, folder.path());
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.SetZoom(doc.GetZoom() == 1.0 ? 2.0 : 1.0);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    writer.Flush();
    writer.WaitForWorker();
    const double ms = Ms(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  if (g_saveMs > 0)
    state.counters["vs_save"] = total / static_cast<double>(state.iterations()) / g_saveMs;
}
BENCHMARK(BM_RecoveryWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
