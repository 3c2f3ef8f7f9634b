// Importing a chain of 100000 states and 500000 transitions from each format
// that holds one that large, against reading the same chain from its ".net"
// file (the records only, as the import reads them: no propagation).
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>

#include "archive.h"
#include "chain_formats.h"
#include "net_records.h"
#include "wendrel_doc.h"

namespace {

constexpr int kStates = 100000;
constexpr int kArcsPerState = 5;

// Each state moves to five others with 0.1 each and keeps the rest; no
// places, so that an import lays the states out.
const CWendrelDoc& Chain() {
  static CWendrelDoc doc;
  if (doc.GetNetwork().NodeCount() > 0) return doc;
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> nodes;
  for (int i = 0; i < kStates; ++i) {
    CNetNode n;
    n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    n.m_name = "S" + std::to_string(i);
    nodes.push_back(net.AddNode(n));
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, kStates - 1);
  for (int i = 0; i < kStates; ++i) {
    for (int added = 0; added < kArcsPerState;) {
      const int to = pick(random);
      if (to == i) continue;
      CNetArc a;
      a.m_prob = 0.1;
      added += net.AddArc(a, nodes[i], nodes[to]).second ? 1 : 0;
    }
  }
  return doc;
}

const QByteArray& Written(const char* format) {
  static std::map<std::string, QByteArray> files;
  QByteArray& bytes = files[format];
  if (bytes.isEmpty()) {
    const CWendrelDoc& doc = Chain();
    if (std::string(format) == "net") {
      bytes = const_cast<CWendrelDoc&>(doc).SaveToBuffer();
    } else {
      bytes = FindChainFormat(format)
                  ->write({doc.GetNetwork(), doc.Settings(), doc.GetZoom(), doc.WindowRect()})
                  .files[0]
                  .bytes;
    }
  }
  return bytes;
}

void Report(benchmark::State& state, const QByteArray& bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The baseline: the ".net" file's header, settings and records.
void BM_ReadNetRecords(benchmark::State& state) {
  const QByteArray& bytes = Written("net");
  for (auto _ : state) {
    CArchive ar(bytes);
    int32_t version, left, top, right, bottom;
    double zoom;
    ar >> version >> zoom >> left >> top >> right >> bottom;
    COptionDlg settings;
    settings.Serialize(ar);
    CNetwork net;
    ReadNetwork(ar, net);
    benchmark::DoNotOptimize(net.ArcCount());
  }
  Report(state, bytes);
}

void BM_Import(benchmark::State& state, const char* format) {
  const QByteArray& bytes = Written(format);
  for (auto _ : state) {
    ImportResult r = FindChainFormat(format)->read(bytes, {}, {});
    if (!r.Ok() || r.chain->network.ArcCount() != kStates * kArcsPerState)
      state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
  Report(state, bytes);
}

BENCHMARK(BM_ReadNetRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Import, edges, "edges")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Import, prism, "prism")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Import, json, "json")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Import, dot, "dot")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
