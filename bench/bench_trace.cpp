// The probabilities of chosen states after every step, as `wendrel-cli
// trace` computes them: the plain loop over flat arc arrays
// (PropagateTrace) beside the propagation engine with an observer, each from
// a network just read (the engine's tables are laid out inside the timing).
// Each pair runs one after the other, so that their ratio is taken from the
// same moment of a shared machine.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "network.h"
#include "propagate.h"
#include "propagate_trace.h"

namespace {

struct Size {
  int nodes;
  int arcs;
  int steps;
};

const Size kSizes[] = {{300, 1500, 20000}, {10000, 50000, 200}, {100000, 500000, 20}};

// One initial state, the rest states; arcs between random pairs in random
// order with small probabilities.
const CNetwork& Network(const Size& size) {
  static std::map<int, std::unique_ptr<CNetwork>> cache;
  auto& slot = cache[size.nodes];
  if (slot) return *slot;
  slot = std::make_unique<CNetwork>();
  CNetwork& net = *slot;
  std::vector<NodeHandle> handles;
  for (int i = 0; i < size.nodes; ++i) {
    CNetNode node;
    node.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    handles.push_back(net.AddNode(node));
  }
  std::mt19937_64 rng(static_cast<uint64_t>(size.nodes));
  std::uniform_int_distribution<int> pick(0, size.nodes - 1);
  std::uniform_real_distribution<double> prob(0.0, 0.2);
  while (net.ArcCount() < size.arcs) {
    CNetArc arc;
    arc.m_prob = prob(rng);
    net.AddArc(arc, handles[pick(rng)], handles[pick(rng)]);
  }
  return net;
}

// Every state (what trace prints by default) or the first ten.
std::vector<int32_t> Columns(const Size& size, bool all) {
  std::vector<int32_t> columns;
  for (int i = 0; i < (all ? size.nodes : 10); ++i) columns.push_back(i);
  return columns;
}

void BM_TracePlainLoop(benchmark::State& state) {
  const Size& size = kSizes[state.range(0)];
  const bool all = state.range(1) != 0;
  const CNetwork& net = Network(size);
  const std::vector<int32_t> columns = Columns(size, all);
  double sum = 0;
  for (auto _ : state) {
    PropagateTrace(net, size.steps, columns, [&sum](int32_t, std::span<const double> values) {
      sum += values.back();
      return true;
    });
  }
  benchmark::DoNotOptimize(sum);
}

void BM_TraceEngine(benchmark::State& state) {
  const Size& size = kSizes[state.range(0)];
  const bool all = state.range(1) != 0;
  const CNetwork& net = Network(size);
  std::vector<uint32_t> observed;
  if (!all)
    for (int32_t c : Columns(size, false)) observed.push_back(static_cast<uint32_t>(c));
  double sum = 0;
  for (auto _ : state) {
    CPropagationEngine engine;
    PropagationControl control;
    control.observed = observed;
    control.observe = [&sum, &observed](int32_t, const std::vector<double>& prob) {
      sum += observed.empty() ? prob.back() : prob[observed.back()];
    };
    PropagationResults results;
    engine.Prepare(net)->Run(size.steps, control, results);
  }
  benchmark::DoNotOptimize(sum);
}

}  // namespace

// Pairs side by side: {size, all states} for the plain loop, then the engine.
BENCHMARK(BM_TracePlainLoop)->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEngine)->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePlainLoop)->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEngine)->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePlainLoop)->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEngine)->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePlainLoop)->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEngine)->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePlainLoop)->Args({2, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEngine)->Args({2, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePlainLoop)->Args({2, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEngine)->Args({2, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
