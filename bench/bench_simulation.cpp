// Simulation of a random chain of 10^5 states with the shares per step only
// (no paths written): steps per second summed over the threads, for the
// alias table and the cumulative search, and the draws alone as the
// baseline of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "chain_simulation.h"
#include "markov_chain.h"
#include "network.h"

namespace {

constexpr int kStates = 100000;
constexpr int64_t kRuns = 100000;
constexpr int64_t kSteps = 100;

// Each state with an arc to the next (one class) and four to random states,
// adding up to between 0.5 and 1: most rows also stay.
const MarkovChain& Chain() {
  static const MarkovChain chain = [] {
    CNetwork net;
    std::vector<NodeHandle> nodes;
    nodes.reserve(kStates);
    for (int i = 0; i < kStates; ++i) nodes.push_back(net.AddNode(CNetNode{}));
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pick(0, kStates - 1);
    std::uniform_real_distribution<double> unit(0.1, 1.0);
    for (int i = 0; i < kStates; ++i) {
      std::vector<int> to{(i + 1) % kStates};
      while (to.size() < 5) {
        const int j = pick(rng);
        if (j != i && std::find(to.begin(), to.end(), j) == to.end()) to.push_back(j);
      }
      std::vector<double> w;
      double sum = 0.0;
      for (size_t k = 0; k < to.size(); ++k) sum += w.emplace_back(unit(rng));
      const double scale = (0.5 + 0.5 * unit(rng)) / sum;
      for (size_t k = 0; k < to.size(); ++k) {
        CNetArc a;
        a.m_prob = w[k] * scale;
        net.AddArc(a, nodes[static_cast<size_t>(i)], nodes[static_cast<size_t>(to[k])]);
      }
    }
    return ExtractChain(net);
  }();
  return chain;
}

void Simulate(benchmark::State& state, RowSampler method) {
  const ChainSampler sampler(Chain(), method);
  SimulationRequest request;
  request.seed = 1;
  request.runs = kRuns;
  request.steps = kSteps;
  request.threads = static_cast<unsigned>(state.range(0));
  uint64_t check = 0;
  for (auto _ : state) {
    SimulateCounts(sampler, request, [&](int64_t, std::span<const uint32_t> counts) {
      check += counts[0];
      return true;
    });
  }
  benchmark::DoNotOptimize(check);
  state.counters["steps_per_s"] = benchmark::Counter(
      static_cast<double>(kRuns * kSteps) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_SimulateAlias(benchmark::State& state) {
  Simulate(state, RowSampler::Alias);
}
void BM_SimulateCumulative(benchmark::State& state) {
  Simulate(state, RowSampler::Cumulative);
}

// Baseline: the generator's draws for as many steps, nothing looked up.
void BM_DrawsOnly(benchmark::State& state) {
  uint64_t check = 0;
  constexpr size_t kBatch = 1024;
  std::vector<DrawWords> w(kBatch);
  for (auto _ : state) {
    for (int64_t t = 1; t <= kSteps; ++t)
      for (int64_t r = 0; r < kRuns; r += kBatch) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(kBatch, kRuns - r));
        DrawRuns(1, static_cast<uint64_t>(r), static_cast<uint64_t>(t), n, w.data());
        check += w[0].first ^ w[n - 1].second;
      }
  }
  benchmark::DoNotOptimize(check);
  state.counters["steps_per_s"] = benchmark::Counter(
      static_cast<double>(kRuns * kSteps) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

}  // namespace

// The CPU column is the whole process's: on a machine that other work
// shares, steps per CPU second tell what the cores would do alone.
BENCHMARK(BM_DrawsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SimulateAlias)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_SimulateCumulative)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
