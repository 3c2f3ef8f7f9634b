// Saving, loading and snapshotting a large network: 100000 nodes, 500000 arcs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <QFileInfo>
#include <QTemporaryDir>

#include "archive.h"
#include "net_records.h"
#include "edit_journal.h"
#include "wendrel_doc.h"

namespace {

constexpr int kNodes = 100000;
constexpr int kArcsPerNode = 5;

// Every node has five distinct successors; names are ASCII or Japanese.
void Build(CWendrelDoc& doc, bool japanese) {
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> nodes;
  nodes.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    CNetNode n;
    n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    n.m_pos = {i % 1000 * 30, i / 1000 * 30};
    n.m_name = (japanese ? "状態" : "S") + std::to_string(i);
    nodes.push_back(net.AddNode(n));
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, kNodes - 1);
  for (int i = 0; i < kNodes; ++i) {
    int added = 0;
    while (added < kArcsPerNode) {
      CNetArc a;
      a.m_prob = 0.1;
      a.m_var = added == 0 ? "p" : "";
      added += net.AddArc(a, nodes[i], nodes[pick(random)]).second ? 1 : 0;
    }
  }
}

CWendrelDoc& BigDocument(bool japanese) {
  static CWendrelDoc ascii, kanji;
  CWendrelDoc& doc = japanese ? kanji : ascii;
  if (doc.GetNetwork().NodeCount() == 0) Build(doc, japanese);
  return doc;
}

void SetCounters(benchmark::State& state, qsizetype bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SaveToBuffer(benchmark::State& state) {
  CWendrelDoc& doc = BigDocument(state.range(0) != 0);
  qsizetype size = 0;
  for (auto _ : state) {
    const QByteArray bytes = doc.SaveToBuffer();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.constData());
  }
  SetCounters(state, size);
}
BENCHMARK(BM_SaveToBuffer)->ArgName("japanese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State& state) {
  CWendrelDoc& doc = BigDocument(false);
  QTemporaryDir dir;
  const QString path = dir.filePath("big.net");
  for (auto _ : state) {
    if (!doc.OnSaveDocument(path, nullptr)) state.SkipWithError("save failed");
  }
  SetCounters(state, QFileInfo(path).size());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// Reading the records and building the network, without the propagation.
void BM_ReadNetwork(benchmark::State& state) {
  CWendrelDoc& doc = BigDocument(state.range(0) != 0);
  CArchive out;
  WriteNetwork(out, doc.GetNetwork());
  const QByteArray bytes = out.Buffer();
  for (auto _ : state) {
    CNetwork net;
    CArchive in(bytes);
    ReadNetwork(in, net);
    benchmark::DoNotOptimize(net.ArcCount());
  }
  SetCounters(state, bytes.size());
}
BENCHMARK(BM_ReadNetwork)->ArgName("japanese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole open: the file read, the network built and 1000 steps propagated.
void BM_OpenDocument(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.net");
  if (!BigDocument(false).OnSaveDocument(path, nullptr)) state.SkipWithError("save failed");
  CWendrelDoc doc;
  for (auto _ : state) {
    if (!doc.OnOpenDocument(path, nullptr)) state.SkipWithError("open failed");
  }
  SetCounters(state, QFileInfo(path).size());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

// An edit with a full history: the undo step it takes costs what the edit
// changed, whatever the size of the network. Each iteration adds a node with
// an arc through the journal and takes a step, then undoes and redoes it.
void BM_HistoryStep(benchmark::State& state) {
  CNetwork net = BigDocument(false).GetNetwork();
  CEditJournal journal(net);
  NodeHandle first(&net.Nodes().front());
  for (int i = 0; i < CWendrelDoc::HISTORY_LIMIT; ++i) {
    journal.BeginStep(CWendrelDoc::HISTORY_LIMIT);
    journal.AddNode(CNetNode());
  }
  for (auto _ : state) {
    journal.BeginStep(CWendrelDoc::HISTORY_LIMIT);
    const NodeHandle n = journal.AddNode(CNetNode());
    journal.AddArc(CNetArc(), first, n);
    journal.Undo();
    journal.Redo();
  }
  state.counters["nodes"] = static_cast<double>(net.NodeCount());
}
BENCHMARK(BM_HistoryStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
