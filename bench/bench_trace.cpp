// The probabilities of chosen states after every step, as `wendrel-cli
// trace` computes them (PropagateTrace: the propagation engine with an
// observer, its tables laid out inside the timing as for a file just read)
// beside the plainest loop over flat arc arrays in arc-list order, which the
// command used before.
// Each pair runs one after the other, so that their ratio is taken from the
// same moment of a shared machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "network.h"
#include "propagate_trace.h"
#include "trace_csv.h"

namespace {

struct Size {
  int nodes;
  int arcs;
  int steps;
};

const Size kSizes[] = {{300, 1500, 20000}, {10000, 50000, 1000}, {100000, 500000, 100}};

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

// The plain loop, from the network as it is: flat arrays of each arc's ends
// and probability, then per step every node's outflow and inflow summed in
// arc-list order.
void PlainLoopTrace(const CNetwork& network, int32_t steps, std::span<const int32_t> nodes,
                    const std::function<void(std::span<const double>)>& row) {
  const CNetwork::NodeList& list = network.Nodes();
  std::vector<uint32_t> positionOfSlot(list.SlotLimit());
  std::vector<int32_t> kind;
  for (const NodeEntry& e : list) {
    positionOfSlot[e.Slot()] = static_cast<uint32_t>(kind.size());
    kind.push_back(e.m_node.m_kind);
  }
  std::vector<uint32_t> from, to;
  std::vector<double> weight;
  for (const ArcEntry& a : network.Arcs()) {
    from.push_back(positionOfSlot[a.m_fromSlot]);
    to.push_back(positionOfSlot[a.m_toSlot]);
    weight.push_back(a.m_arc.m_prob);
  }
  const size_t n = kind.size();
  std::vector<double> prob(n), outflow(n), inflow(n), values(nodes.size());
  for (size_t j = 0; j < n; ++j) prob[j] = kind[j] == NODE_INITIAL ? 1.0 : 0.0;
  const auto report = [&] {
    for (size_t i = 0; i < nodes.size(); ++i) values[i] = prob[static_cast<size_t>(nodes[i])];
    row(values);
  };
  report();
  for (int32_t step = 1; step <= steps; ++step) {
    std::fill(outflow.begin(), outflow.end(), 0.0);
    std::fill(inflow.begin(), inflow.end(), 0.0);
    for (size_t a = 0; a < weight.size(); ++a) {
      const double f = prob[from[a]] * weight[a];
      outflow[from[a]] = outflow[from[a]] - f;
      inflow[to[a]] = f + inflow[to[a]];
    }
    for (size_t j = 0; j < n; ++j) prob[j] = prob[j] + (outflow[j] + inflow[j]);
    report();
  }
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
  for (auto _ : state)
    PlainLoopTrace(net, size.steps, columns,
                   [&sum](std::span<const double> values) { sum += values.back(); });
  benchmark::DoNotOptimize(sum);
}

void BM_TraceEngine(benchmark::State& state) {
  const Size& size = kSizes[state.range(0)];
  const bool all = state.range(1) != 0;
  const CNetwork& net = Network(size);
  const std::vector<int32_t> columns = Columns(size, all);
  double sum = 0;
  for (auto _ : state)
    PropagateTrace(net, size.steps, columns, [&sum](int32_t, std::span<const double> values) {
      sum += values.back();
      return true;
    });
  benchmark::DoNotOptimize(sum);
}

// The CSV of a trace of ten states over a million steps (what the plot
// saves at the largest step count), formatted and dropped in 1 MB pieces.
void BM_TraceCsv(benchmark::State& state) {
  const size_t columns = 10, rows = 1000001;
  std::vector<double> values(columns * rows);
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> p(0.0, 1.0);
  for (double& v : values) v = p(rng);
  const std::vector<std::string> names(columns, "state");
  qint64 bytes = 0;
  for (auto _ : state) {
    QByteArray out = TraceCsvHeader(names);
    for (size_t k = 0; k < rows; ++k) {
      AppendTraceCsvRow(out, static_cast<int32_t>(k),
                        std::span<const double>(values.data() + k * columns, columns));
      if (out.size() >= (1 << 20)) {
        bytes += out.size();
        out.clear();
      }
    }
    bytes += out.size();
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6 / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_TraceCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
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
