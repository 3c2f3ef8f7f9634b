// Propagation and copying of large random networks. Each propagation size is
// measured beside the plainest loop over flat arc arrays in arc-list order,
// and reports its time per arc and step and its ratio to that loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "network.h"
#include "propagate.h"

namespace {

struct Size {
  int nodes;
  int arcs;
};

// One initial state, the rest states; arcs between random distinct pairs in
// random order, with small probabilities so that the values stay ordinary.
const CNetwork& Network(int nodes, int arcs) {
  static std::map<std::pair<int, int>, std::unique_ptr<CNetwork>> cache;
  auto& slot = cache[{nodes, arcs}];
  if (slot) return *slot;
  slot = std::make_unique<CNetwork>();
  CNetwork& net = *slot;
  std::vector<NodeHandle> handles;
  handles.reserve(nodes);
  for (int i = 0; i < nodes; ++i) {
    CNetNode node;
    node.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    node.m_pos = {i % 1000, i / 1000};
    handles.push_back(net.AddNode(node));
  }
  std::mt19937_64 rng(static_cast<uint64_t>(nodes) * 7919 + static_cast<uint64_t>(arcs));
  std::uniform_int_distribution<int> pick(0, nodes - 1);
  std::uniform_real_distribution<double> prob(0.0, 0.2);
  while (net.ArcCount() < arcs) {
    CNetArc arc;
    arc.m_prob = prob(rng);
    net.AddArc(arc, handles[pick(rng)], handles[pick(rng)]);
  }
  return net;
}

const Size kSizes[] = {{300, 600}, {100000, 500000}, {1000000, 5000000}};
const int kSteps[] = {1000, 20, 3};

std::map<int, double> g_baselineNs;  // by size position
std::map<int, double> g_repeatedNs;  // BM_Propagate, by size position

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void ReportPerArcStep(benchmark::State& state, double seconds, const Size& size, int steps) {
  const double ns = seconds * 1e9 / (static_cast<double>(state.iterations()) * size.arcs * steps);
  state.counters["ns_per_arc_step"] = ns;
  state.counters["arcs"] = size.arcs;
  state.counters["steps"] = steps;
}

// The plain loop on flat arrays prepared beforehand: source index, target
// index and probability per arc in arc-list order.
void BM_PlainLoop(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const Size size = kSizes[which];
  const int steps = kSteps[which];
  CNetwork net = Network(size.nodes, size.arcs);
  net.NumberNodes();
  std::vector<int32_t> source, target;
  std::vector<double> weight;
  for (const ArcEntry& a : net.Arcs()) {
    source.push_back(a.m_from->m_index);
    target.push_back(a.m_to->m_index);
    weight.push_back(a.m_arc.m_prob);
  }
  const size_t n = static_cast<size_t>(size.nodes);
  std::vector<double> prob(n), time(n), outflow(n), inflow(n);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::fill(prob.begin(), prob.end(), 0.0);
    std::fill(time.begin(), time.end(), 0.0);
    prob[0] = 1.0;
    for (int step = 1; step <= steps; ++step) {
      std::fill(outflow.begin(), outflow.end(), 0.0);
      std::fill(inflow.begin(), inflow.end(), 0.0);
      for (size_t a = 0; a < source.size(); ++a) {
        const double f = prob[source[a]] * weight[a];
        outflow[source[a]] = outflow[source[a]] - f;
        inflow[target[a]] = f + inflow[target[a]];
      }
      for (size_t k = 0; k < n; ++k) {
        const double d = outflow[k] + inflow[k];
        prob[k] = prob[k] + d;
        time[k] = time[k] + static_cast<double>(step) * d;
      }
    }
    benchmark::DoNotOptimize(prob.data());
    benchmark::DoNotOptimize(time.data());
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  ReportPerArcStep(state, seconds, size, steps);
  g_baselineNs[which] = state.counters["ns_per_arc_step"];
}

// A run as the editor makes it after an edit that changed nothing the run
// reads: the engine looks at the network's change log (empty), hands out a
// job, and the job runs.
void BM_Propagate(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const Size size = kSizes[which];
  const int steps = kSteps[which];
  CNetwork net = Network(size.nodes, size.arcs);
  CPropagationEngine engine;
  PropagationResults results;
  // Like the plain loop's arrays, the memory a run uses has been touched once
  // before timing starts: the first touch of fresh memory is costly here.
  engine.Prepare(net)->Run(steps, {}, results);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.Prepare(net)->Run(steps, {}, results);
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  ReportPerArcStep(state, seconds, size, steps);
  if (g_baselineNs.count(which))
    state.counters["vs_plain_loop"] = state.counters["ns_per_arc_step"] / g_baselineNs[which];
  g_repeatedNs[which] = state.counters["ns_per_arc_step"];
}

// As BM_Propagate, but every run follows an edit of the kind named by the
// second argument, made outside the timing: 0, a node added with an arc to
// and from it; 1, such a node removed again; 2, one arc added; 3, one arc
// removed; 4, every arc's probability changed. The counter vs_repeated is
// the ratio to BM_Propagate of the same size in this run.
void BM_PropagateAfterEdit(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int edit = static_cast<int>(state.range(1));
  const Size size = kSizes[which];
  const int steps = kSteps[which];
  CNetwork net = Network(size.nodes, size.arcs);
  CPropagationEngine engine;
  PropagationResults results;
  engine.Prepare(net)->Run(steps, {}, results);
  std::vector<NodeHandle> nodes;
  for (NodeEntry& e : net.Nodes()) nodes.push_back(NodeHandle(&e));
  std::mt19937_64 rng(1);
  double seconds = 0;
  bool halve = true;
  NodeHandle added;
  ArcHandle arc;
  for (auto _ : state) {
    state.PauseTiming();
    CNetArc record;
    record.m_prob = 0.05;
    switch (edit) {
      case 0:
      case 1:
        // Alternately add and remove, so that both kinds are timed.
        if (!added) {
          added = net.AddNode(CNetNode());
          net.AddArc(record, added, nodes[rng() % nodes.size()]);
          net.AddArc(record, nodes[rng() % nodes.size()], added);
        } else {
          net.RemoveNode(added);
          added = NodeHandle();
        }
        break;
      case 2:
      case 3:
        if (!arc) {
          for (auto r = net.AddArc(record, nodes[rng() % nodes.size()], nodes[rng() % nodes.size()]);
               ; r = net.AddArc(record, nodes[rng() % nodes.size()], nodes[rng() % nodes.size()]))
            if (r.second) {
              arc = r.first;
              break;
            }
        } else {
          net.RemoveArc(arc);
          arc = ArcHandle();
        }
        break;
      case 4:
        for (ArcEntry& a : net.Arcs())
          net.SetArcProbability(ArcHandle(&a), a.m_arc.m_prob * (halve ? 0.5 : 2.0));
        halve = !halve;
        break;
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    engine.Prepare(net)->Run(steps, {}, results);
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  ReportPerArcStep(state, seconds, size, steps);
  if (g_baselineNs.count(which))
    state.counters["vs_plain_loop"] = state.counters["ns_per_arc_step"] / g_baselineNs[which];
  if (g_repeatedNs.count(which))
    state.counters["vs_repeated"] = state.counters["ns_per_arc_step"] / g_repeatedNs[which];
}

void BM_Copy(benchmark::State& state) {
  const Size size = kSizes[state.range(0)];
  const CNetwork& net = Network(size.nodes, size.arcs);
  for (auto _ : state) {
    auto copy = std::make_unique<CNetwork>(net);
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = size.nodes;
  state.counters["arcs"] = size.arcs;
}

}  // namespace

BENCHMARK(BM_PlainLoop)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Propagate)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Propagate)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Propagate)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PropagateAfterEdit)
    ->ArgsProduct({{0, 1, 2}, {0, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_Copy)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Copy)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
