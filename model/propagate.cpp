#include "propagate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "flow_tables.h"
#include "large_buffer.h"
#include "network.h"

namespace {

// The sources of incoming arcs are scattered over the node values; asking for
// the value a few arcs ahead hides most of the wait for it.
constexpr uint32_t kPrefetchAhead = 24;

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Nodes are laid out in the tables by how many arcs they have in and out,
// so that the short per-node loops of a step run through long stretches of
// equal length, which the processor then predicts. Each node's own sums are
// unchanged: only the order in which nodes are visited differs.
constexpr uint32_t kDegreeClasses = 16;

uint32_t DegreeClass(size_t in, size_t out) {
  return static_cast<uint32_t>(std::min<size_t>(in, kDegreeClasses - 1) * kDegreeClasses +
                               std::min<size_t>(out, kDegreeClasses - 1));
}

// Below this many arcs and nodes a step is too short to share between
// threads: starting them and meeting after every step would cost more.
constexpr size_t kParallelMinWork = 1000000;
constexpr size_t kWorkPerThread = 100000;
constexpr unsigned kMaxThreads = 8;

unsigned ThreadCount(size_t work) {
  if (work < kParallelMinWork) return 1;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(
      std::min<size_t>({hardware, kMaxThreads, std::max<size_t>(1, work / kWorkPerThread)}));
}

constexpr size_t kDirectBelow = size_t{1} << 18;

unsigned BucketShift(size_t count) {
  constexpr size_t kBuckets = 1024;
  unsigned shift = 0;
  while (((count - 1) >> shift) + 1 > kBuckets) ++shift;
  return shift;
}

// Writes values[i] to table[pos[i]] for every i < count, where pos holds each
// of 0 .. count-1 once. Writing straight to the places touches a different
// cache line per item all over the table; for large tables the items are
// first dealt to about a thousand buckets of neighbouring places (sequential
// streams), and each bucket, small enough to stay in cache, is then spread
// to its places.
template <class T>
void Permute(size_t count, const uint32_t* pos, const T* values, T* table) {
  if (count < kDirectBelow) {
    for (size_t i = 0; i < count; ++i) table[pos[i]] = values[i];
    return;
  }
  const unsigned shift = BucketShift(count);
  const size_t buckets = ((count - 1) >> shift) + 1;
  // Every place is taken once, so bucket b holds exactly the places from
  // b << shift on, and its stream starts there.
  std::vector<size_t> next(buckets);
  for (size_t b = 0; b < buckets; ++b) next[b] = b << shift;
  LargeArray<uint32_t> key(count);
  LargeArray<T> value(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t o = next[pos[i] >> shift]++;
    key[o] = pos[i];
    value[o] = values[i];
  }
  for (size_t o = 0; o < count; ++o) table[key[o]] = value[o];
}

// Turns "which arc each place holds" into "where each arc is", in place of
// the array; the same buckets as in Permute.
void Invert(size_t count, LargeArray<uint32_t>& arcAt) {
  LargeArray<uint32_t> where(count);
  if (count < kDirectBelow) {
    for (size_t o = 0; o < count; ++o) where[arcAt[o]] = static_cast<uint32_t>(o);
  } else {
    const unsigned shift = BucketShift(count);
    const size_t buckets = ((count - 1) >> shift) + 1;
    std::vector<size_t> next(buckets);
    for (size_t b = 0; b < buckets; ++b) next[b] = b << shift;
    LargeArray<uint32_t> key(count), value(count);
    for (size_t o = 0; o < count; ++o) {
      const size_t x = next[arcAt[o] >> shift]++;
      key[x] = arcAt[o];
      value[x] = static_cast<uint32_t>(o);
    }
    for (size_t x = 0; x < count; ++x) where[key[x]] = value[x];
  }
  arcAt = std::move(where);
}

// Places each arc's probability in both tables.
void PlaceWeights(FlowTables& t, bool parallel) {
  const auto out = [&t] { Permute(t.arcs, t.outPos.get(), t.weight.get(), t.outProb.get()); };
  if (parallel) {
    std::jthread thread(out);
    Permute(t.arcs, t.inPos.get(), t.weight.get(), t.inProb.get());
  } else {
    out();
    Permute(t.arcs, t.inPos.get(), t.weight.get(), t.inProb.get());
  }
}

// Lays the network out: one walk over the nodes, which the arc indexes tell
// how many arcs each has, and one over the arcs, each arc taking the next
// free place of its source's and of its target's group.
std::unique_ptr<FlowTables> BuildTables(CNetwork::NodeList& nodes, const CNetwork::ArcList& arcs) {
  auto tables = std::make_unique<FlowTables>();
  FlowTables& t = *tables;
  const size_t n = nodes.size();
  const size_t m = arcs.size();
  t.nodes = n;
  t.arcs = m;
  t.nodeAt = LargeArray<NodeEntry*>(n);
  t.place = LargeArray<uint32_t>(n);
  LargeArray<uint32_t> slotOf(n), inCount(n), outCount(n);  // by list position
  std::vector<uint32_t> classStart(kDegreeClasses * kDegreeClasses + 1, 0);
  size_t j = 0;
  for (NodeEntry& e : nodes) {
    t.nodeAt[j] = &e;
    slotOf[j] = e.Slot();
    inCount[j] = static_cast<uint32_t>(e.m_in.size());
    outCount[j] = static_cast<uint32_t>(e.m_out.size());
    t.place[j] = DegreeClass(inCount[j], outCount[j]);
    ++classStart[t.place[j] + 1];
    ++j;
  }
  for (size_t c = 1; c < classStart.size(); ++c) classStart[c] += classStart[c - 1];
  t.classBegin = classStart;
  LargeArray<uint32_t> placeOfSlot(nodes.SlotLimit());
  t.outStart = LargeArray<uint32_t>(n + 1);
  t.inStart = LargeArray<uint32_t>(n + 1);
  t.outStart[0] = t.inStart[0] = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t at = classStart[t.place[k]]++;
    t.place[k] = at;
    placeOfSlot[slotOf[k]] = at;
    t.outStart[at + 1] = outCount[k];
    t.inStart[at + 1] = inCount[k];
  }
  for (size_t k = 0; k < n; ++k) {
    t.outStart[k + 1] += t.outStart[k];
    t.inStart[k + 1] += t.inStart[k];
  }

  t.weight = LargeArray<double>(m);
  t.outPos = LargeArray<uint32_t>(m);
  t.inPos = LargeArray<uint32_t>(m);
  t.outProb = LargeArray<double>(m);
  t.inProb = LargeArray<double>(m);
  // Padded, so that a step may look ahead past the last arc.
  t.inSource = LargeArray<uint32_t>(m + kPrefetchAhead);
  std::fill_n(t.inSource.get() + m, kPrefetchAhead, 0u);
  LargeArray<uint32_t> outNext(n), inNext(n);
  std::copy(t.outStart.get(), t.outStart.get() + n, outNext.get());
  std::copy(t.inStart.get(), t.inStart.get() + n, inNext.get());
  if (m < kDirectBelow) {
    size_t i = 0;
    for (const ArcEntry& a : arcs) {
      const uint32_t s = placeOfSlot[a.m_fromSlot];
      const uint32_t d = placeOfSlot[a.m_toSlot];
      const double w = a.m_arc.m_prob;
      t.weight[i] = w;
      const uint32_t o = t.outPos[i] = outNext[s]++;
      t.outProb[o] = w;
      const uint32_t q = t.inPos[i] = inNext[d]++;
      t.inSource[q] = s;
      t.inProb[q] = w;
      ++i;
    }
    t.placed = true;
  } else {
    // As in Permute, but both tables are dealt to buckets of neighbouring
    // nodes in the one walk over the arcs, and each bucket is spread to its
    // nodes' groups, where arc order is kept.
    const unsigned shift = BucketShift(n);
    const size_t buckets = ((n - 1) >> shift) + 1;
    std::vector<size_t> outBucket(buckets), inBucket(buckets);
    for (size_t b = 0; b < buckets; ++b) {
      outBucket[b] = t.outStart[b << shift];
      inBucket[b] = t.inStart[b << shift];
    }
    // One record per arc and table, so that each bucket is one stream.
    struct OutItem {
      uint32_t node;
      uint32_t arc;
      double weight;
    };
    struct InItem {
      uint32_t node;
      uint32_t source;
      uint32_t arc;
      double weight;
    };
    LargeArray<OutItem> outItems(m);
    LargeArray<InItem> inItems(m);
    uint32_t i = 0;
    for (const ArcEntry& a : arcs) {
      const uint32_t s = placeOfSlot[a.m_fromSlot];
      const uint32_t d = placeOfSlot[a.m_toSlot];
      const double w = a.m_arc.m_prob;
      t.weight[i] = w;
      outItems[outBucket[s >> shift]++] = {s, i, w};
      inItems[inBucket[d >> shift]++] = {d, s, i, w};
      ++i;
    }
    // Until a probability changes, outPos and inPos hold the arc of each place.
    const auto spreadOut = [&] {
      for (size_t x = 0; x < m; ++x) {
        const OutItem& item = outItems[x];
        const uint32_t o = outNext[item.node]++;
        t.outProb[o] = item.weight;
        t.outPos[o] = item.arc;
      }
    };
    const auto spreadIn = [&] {
      for (size_t y = 0; y < m; ++y) {
        const InItem& item = inItems[y];
        const uint32_t q = inNext[item.node]++;
        t.inSource[q] = item.source;
        t.inProb[q] = item.weight;
        t.inPos[q] = item.arc;
      }
    };
    if (ThreadCount(n + m) > 1) {
      std::jthread thread(spreadOut);
      spreadIn();
    } else {
      spreadOut();
      spreadIn();
    }
  }

  t.prob = LargeArray<double>(2 * n);
  t.time = LargeArray<double>(n);
  t.initial = LargeArray<unsigned char>(n);
  return tables;
}

// Takes up the arc probabilities as they are now. Most runs follow an edit
// that changed none or a few of them, and those few are written to their
// places; when many changed, both tables are laid out anew. The bits are
// compared, so that a change of sign of a zero or of a NaN's payload counts.
void RefreshWeights(FlowTables& t, const CNetwork::ArcList& arcs) {
  const size_t few = t.arcs / 64 + 16;
  size_t changed = 0;
  size_t i = 0;
  double* weight = t.weight.get();
  for (const ArcEntry& a : arcs) {
    const double w = a.m_arc.m_prob;
    if (std::bit_cast<uint64_t>(w) != std::bit_cast<uint64_t>(weight[i])) {
      weight[i] = w;
      if (!t.placed) {
        const bool parallel = ThreadCount(t.nodes + t.arcs) > 1;
        if (parallel) {
          std::jthread thread([&t] { Invert(t.arcs, t.outPos); });
          Invert(t.arcs, t.inPos);
        } else {
          Invert(t.arcs, t.outPos);
          Invert(t.arcs, t.inPos);
        }
        t.placed = true;
      }
      if (++changed <= few) {
        t.outProb[t.outPos[i]] = w;
        t.inProb[t.inPos[i]] = w;
      }
    }
    ++i;
  }
  if (changed > few) PlaceWeights(t, ThreadCount(t.nodes + t.arcs) > 1);
}

// One step for the nodes [begin, end): exactly the sums of the plain loop
// over the arc list, node by node, from the probabilities of the previous
// step (`before`) into `after`.
void StepNodes(const FlowTables& t, size_t begin, size_t end, double step, const double* before,
               double* after, double* time) {
  const uint32_t* outStart = t.outStart.get();
  const double* outProb = t.outProb.get();
  const uint32_t* inStart = t.inStart.get();
  const uint32_t* inSource = t.inSource.get();
  const double* inProb = t.inProb.get();
  for (size_t k = begin; k < end; ++k) {
    const double p = before[k];
    double outflow = 0.0;
    for (uint32_t e = outStart[k], last = outStart[k + 1]; e < last; ++e) {
      const double f = p * outProb[e];
      outflow = outflow - f;
    }
    double inflow = 0.0;
    for (uint32_t e = inStart[k], last = inStart[k + 1]; e < last; ++e) {
      Prefetch(before + inSource[e + kPrefetchAhead]);
      const double f = before[inSource[e]] * inProb[e];
      inflow = f + inflow;
    }
    const double d = outflow + inflow;
    after[k] = p + d;
    time[k] = time[k] + step * d;
  }
}

// The step for a run of nodes that all have `In` arcs in and `Out` arcs out:
// the same sums as StepNodes, with loops the compiler lays out in full.
template <int In, int Out>
void StepFixed(const FlowTables& t, size_t begin, size_t end, double step, const double* before,
               double* after, double* time) {
  const uint32_t* outStart = t.outStart.get();
  const double* outProb = t.outProb.get();
  const uint32_t* inStart = t.inStart.get();
  const uint32_t* inSource = t.inSource.get();
  const double* inProb = t.inProb.get();
  for (size_t k = begin; k < end; ++k) {
    const double p = before[k];
    const double* ow = outProb + outStart[k];
    double outflow = 0.0;
    for (int e = 0; e < Out; ++e) {
      const double f = p * ow[e];
      outflow = outflow - f;
    }
    const uint32_t* is = inSource + inStart[k];
    const double* iw = inProb + inStart[k];
    double inflow = 0.0;
    for (int e = 0; e < In; ++e) {
      Prefetch(before + is[e + kPrefetchAhead]);
      const double f = before[is[e]] * iw[e];
      inflow = f + inflow;
    }
    const double d = outflow + inflow;
    after[k] = p + d;
    time[k] = time[k] + step * d;
  }
}

using StepFunction = void (*)(const FlowTables&, size_t, size_t, double, const double*, double*,
                              double*);
constexpr int kFixedDegrees = 8;

template <size_t... I>
constexpr std::array<StepFunction, sizeof...(I)> FixedSteps(std::index_sequence<I...>) {
  return {&StepFixed<static_cast<int>(I / kFixedDegrees), static_cast<int>(I % kFixedDegrees)>...};
}
constexpr auto kFixedSteps = FixedSteps(std::make_index_sequence<kFixedDegrees * kFixedDegrees>{});

// One step for the nodes [begin, end), class by class.
void StepRange(const FlowTables& t, size_t begin, size_t end, double step, const double* before,
               double* after, double* time) {
  for (uint32_t c = 0; c + 1 < t.classBegin.size(); ++c) {
    const size_t lo = std::max<size_t>(begin, t.classBegin[c]);
    const size_t hi = std::min<size_t>(end, t.classBegin[c + 1]);
    if (lo >= hi) continue;
    const uint32_t in = c / kDegreeClasses, out = c % kDegreeClasses;
    if (in < kFixedDegrees && out < kFixedDegrees)
      kFixedSteps[in * kFixedDegrees + out](t, lo, hi, step, before, after, time);
    else
      StepNodes(t, lo, hi, step, before, after, time);
  }
}

// Runs the steps; the probabilities end in prob[0] and prob[1] alternately,
// and the returned pointer is the one holding the last step.
//
// With several threads, each step is cut into many pieces of about equal
// work, handed out in order from one counter. A thread that takes a piece of
// the next step first waits until every piece of the current one is done.
// A thread the system suspends thus holds up the others by one piece at
// most, rather than by its whole share of a step.
double* RunSteps(const FlowTables& t, size_t n, int32_t steps, double* prob[2], double* time) {
  const unsigned threads = ThreadCount(n + t.outStart[n]);
  if (threads == 1) {
    for (int32_t step = 1; step <= steps; ++step)
      StepRange(t, 0, n, static_cast<double>(step), prob[(step - 1) & 1], prob[step & 1], time);
    return prob[steps & 1];
  }
  const size_t pieces = size_t{16} * threads;
  std::vector<size_t> bounds(pieces + 1, n);
  bounds[0] = 0;
  const size_t total = t.outStart[n] + t.inStart[n] + n;
  for (size_t k = 0, part = 1; k < n && part < pieces; ++k) {
    const size_t done = t.outStart[k] + t.inStart[k] + k;
    while (part < pieces && done * pieces >= total * part) bounds[part++] = k;
  }
  const uint64_t last = static_cast<uint64_t>(steps) * pieces;
  std::atomic<uint64_t> taken{0};
  std::atomic<uint64_t> finished{0};
  auto work = [&] {
    for (;;) {
      const uint64_t ticket = taken.fetch_add(1, std::memory_order_relaxed);
      if (ticket >= last) return;
      const uint64_t before = ticket - ticket % pieces;  // pieces of the earlier steps
      for (uint64_t seen = finished.load(std::memory_order_acquire); seen < before;
           seen = finished.load(std::memory_order_acquire))
        finished.wait(seen, std::memory_order_acquire);
      const int32_t step = static_cast<int32_t>(ticket / pieces) + 1;
      const size_t piece = ticket % pieces;
      StepRange(t, bounds[piece], bounds[piece + 1], static_cast<double>(step),
                prob[(step - 1) & 1], prob[step & 1], time);
      finished.fetch_add(1, std::memory_order_release);
      finished.notify_all();
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
  }
  return prob[steps & 1];
}

}  // namespace

void Propagate(CNetwork& network, int32_t steps) {
  CNetwork::NodeList& nodes = network.Nodes();
  const size_t n = nodes.size();

  if (steps <= 0 || n == 0) {
    // Only the start: two passes over the nodes, and no tables.
    int states = 0;
    bool anyInitial = false;
    int32_t j = 0;
    for (NodeEntry& e : nodes) {
      const int32_t kind = e.m_node.m_kind;
      if (kind < 2) ++states;
      if (kind == 1) anyInitial = true;
      e.m_index = j++;
      e.m_node.m_time = 0.0;
    }
    const double share = anyInitial ? 0.0 : states > 1 ? 1.0 / states : 1.0;
    for (NodeEntry& e : nodes) e.m_node.m_prob = e.m_node.m_kind == 1 ? 1.0 : share;
    return;
  }

  if (!network.m_flow)
    network.m_flow = BuildTables(nodes, network.Arcs());
  else
    RefreshWeights(*network.m_flow, network.Arcs());
  FlowTables& t = *network.m_flow;
  NodeEntry* const* nodeAt = t.nodeAt.get();
  const uint32_t* place = t.place.get();

  // The kinds, read again on every run: they change in place.
  int states = 0;
  bool anyInitial = false;
  for (size_t k = 0; k < n; ++k) {
    if (k + kPrefetchAhead < n) Prefetch(&nodeAt[k + kPrefetchAhead]->m_node.m_kind);
    const int32_t kind = nodeAt[k]->m_node.m_kind;
    if (kind < 2) ++states;
    if (kind == 1) anyInitial = true;
    t.initial[k] = kind == 1;
  }
  // With an initial state, every other node starts empty.
  const double share = anyInitial ? 0.0 : states > 1 ? 1.0 / states : 1.0;
  double* prob[2] = {t.prob.get(), t.prob.get() + n};
  for (size_t k = 0; k < n; ++k) prob[0][place[k]] = t.initial[k] ? 1.0 : share;
  double* time = t.time.get();
  std::fill_n(time, n, 0.0);

  const double* result = RunSteps(t, n, steps, prob, time);

  for (size_t k = 0; k < n; ++k) {
    if (k + kPrefetchAhead < n) Prefetch(&nodeAt[k + kPrefetchAhead]->m_node.m_time);
    NodeEntry& e = *nodeAt[k];
    const size_t at = place[k];
    double tm = time[at];
    const double p = result[at];
    if (tm > 0.0 && p > 0.0) tm = tm / p;
    e.m_index = static_cast<int32_t>(k);
    e.m_node.m_prob = p;
    e.m_node.m_time = tm;
  }
}
