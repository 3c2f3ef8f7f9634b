#include "propagate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "large_buffer.h"
#include "network.h"

namespace {

// The sources of incoming arcs are scattered over the node values; asking for
// the value a few arcs ahead hides most of the wait for it.
constexpr uint32_t kPrefetchAhead = 24;

inline void Prefetch(const double* p) {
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

// The arcs as two compressed tables over the node places: for each node its
// outgoing arcs' probabilities, and its incoming arcs' sources and
// probabilities, each group in arc-list order. A node's outflow and inflow
// are sums over its own group only, so every node's sums are formed in the
// same order as a loop over the arc list would form them, while a step reads
// the tables front to back.
struct FlowTables {
  LargeArray<uint32_t> outStart;  // n + 1 group bounds
  LargeArray<double> outProb;
  LargeArray<uint32_t> inStart;  // n + 1 group bounds
  LargeArray<uint32_t> inSource;
  LargeArray<double> inProb;
  std::vector<uint32_t> classBegin;  // kDegreeClasses^2 + 1 bounds of the degree classes
};

// Below this many arcs and nodes a step is too short to share between
// threads: starting them and meeting after every step would cost more.
constexpr size_t kParallelMinWork = 200000;
constexpr size_t kWorkPerThread = 100000;
constexpr unsigned kMaxThreads = 8;

unsigned ThreadCount(size_t work) {
  if (work < kParallelMinWork) return 1;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(
      std::min<size_t>({hardware, kMaxThreads, std::max<size_t>(1, work / kWorkPerThread)}));
}

// The tables are filled in one walk over the arc list, each arc going to
// the next free place of its node's group, which keeps arc order within
// every group. Writing straight to the final places touches a different
// cache line per arc all over the tables; on large networks the walk
// instead deals the arcs to about a thousand buckets of neighbouring groups
// (sequential streams), and each bucket, small enough to stay in cache, is
// then spread to its places.
FlowTables BuildTables(const CNetwork::ArcList& arcs, const uint32_t* placeOfSlot,
                       const uint32_t* inCount, const uint32_t* outCount, size_t n) {
  const size_t m = arcs.size();
  FlowTables t;
  t.outStart = LargeArray<uint32_t>(n + 1);
  t.inStart = LargeArray<uint32_t>(n + 1);
  t.outStart[0] = t.inStart[0] = 0;
  for (size_t i = 0; i < n; ++i) {
    t.outStart[i + 1] = t.outStart[i] + outCount[i];
    t.inStart[i + 1] = t.inStart[i] + inCount[i];
  }
  t.outProb = LargeArray<double>(m);
  // Padded, so that a step may look ahead past the last arc.
  t.inSource = LargeArray<uint32_t>(m + kPrefetchAhead);
  std::fill_n(t.inSource.get() + m, kPrefetchAhead, 0u);
  t.inProb = LargeArray<double>(m);

  constexpr size_t kDirectBelow = size_t{1} << 18;
  constexpr size_t kBuckets = 1024;
  if (m < kDirectBelow || n <= kBuckets) {
    LargeArray<uint32_t> outNext(n), inNext(n);
    std::copy(t.outStart.get(), t.outStart.get() + n, outNext.get());
    std::copy(t.inStart.get(), t.inStart.get() + n, inNext.get());
    for (const ArcEntry& a : arcs) {
      const uint32_t s = placeOfSlot[a.m_fromSlot];
      const uint32_t d = placeOfSlot[a.m_toSlot];
      const double w = a.m_arc.m_prob;
      t.outProb[outNext[s]++] = w;
      const uint32_t at = inNext[d]++;
      t.inSource[at] = s;
      t.inProb[at] = w;
    }
    return t;
  }

  unsigned shift = 0;
  while (((n - 1) >> shift) + 1 > kBuckets) ++shift;
  const size_t buckets = ((n - 1) >> shift) + 1;
  std::vector<uint32_t> outBucket(buckets), inBucket(buckets);
  for (size_t b = 0; b < buckets; ++b) {
    outBucket[b] = t.outStart[b << shift];
    inBucket[b] = t.inStart[b << shift];
  }
  LargeArray<uint32_t> outKey(m), inKey(m), inOther(m);
  LargeArray<double> outWeight(m), inWeight(m);
  for (const ArcEntry& a : arcs) {
    const uint32_t s = placeOfSlot[a.m_fromSlot];
    const uint32_t d = placeOfSlot[a.m_toSlot];
    const double w = a.m_arc.m_prob;
    const uint32_t o = outBucket[s >> shift]++;
    outKey[o] = s;
    outWeight[o] = w;
    const uint32_t i = inBucket[d >> shift]++;
    inKey[i] = d;
    inOther[i] = s;
    inWeight[i] = w;
  }
  const auto spreadOut = [&] {
    LargeArray<uint32_t> next(n);
    std::copy(t.outStart.get(), t.outStart.get() + n, next.get());
    for (size_t i = 0; i < m; ++i) t.outProb[next[outKey[i]]++] = outWeight[i];
  };
  const auto spreadIn = [&] {
    LargeArray<uint32_t> next(n);
    std::copy(t.inStart.get(), t.inStart.get() + n, next.get());
    for (size_t i = 0; i < m; ++i) {
      const uint32_t at = next[inKey[i]]++;
      t.inSource[at] = inOther[i];
      t.inProb[at] = inWeight[i];
    }
  };
  if (ThreadCount(n + m) > 1) {
    std::jthread out(spreadOut);
    spreadIn();
  } else {
    spreadOut();
    spreadIn();
  }
  return t;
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

  // One pass over the entries numbers them, counts the states and notes
  // what the start and the layout need, so that the arrays below need not
  // visit them.
  LargeArray<uint32_t> indexOfSlot(nodes.SlotLimit());
  LargeArray<unsigned char> initial(n);
  LargeArray<uint32_t> position(n);              // a node's place in the tables, by list position
  LargeArray<uint32_t> inCount(n), outCount(n);  // by list position, then by place
  std::vector<uint32_t> classStart(kDegreeClasses * kDegreeClasses + 1, 0);
  int states = 0;
  bool anyInitial = false;
  int32_t j = 0;
  for (NodeEntry& e : nodes) {
    const int32_t kind = e.m_node.m_kind;
    if (kind < 2) ++states;
    if (kind == 1) anyInitial = true;
    initial[j] = kind == 1;
    e.m_index = j;
    e.m_node.m_time = 0.0;
    indexOfSlot[e.Slot()] = static_cast<uint32_t>(j);
    // The indexes hold exactly the arcs in and out, so the tables can be
    // laid out before the arcs are walked.
    inCount[j] = static_cast<uint32_t>(e.m_in.size());
    outCount[j] = static_cast<uint32_t>(e.m_out.size());
    position[j] = DegreeClass(inCount[j], outCount[j]);
    ++classStart[position[j] + 1];
    ++j;
  }
  // With an initial state, every other node starts empty.
  const double share = anyInitial ? 0.0 : states > 1 ? 1.0 / states : 1.0;
  if (steps <= 0 || n == 0) {
    size_t k = 0;
    for (NodeEntry& e : nodes) e.m_node.m_prob = initial[k++] ? 1.0 : share;
    return;
  }
  for (size_t c = 1; c < classStart.size(); ++c) classStart[c] += classStart[c - 1];
  std::vector<uint32_t> classBegin = classStart;
  for (size_t k = 0; k < n; ++k) position[k] = classStart[position[k]]++;
  for (NodeEntry& e : nodes) indexOfSlot[e.Slot()] = position[indexOfSlot[e.Slot()]];
  {
    LargeArray<uint32_t> byPlace(n);
    for (size_t k = 0; k < n; ++k) byPlace[position[k]] = inCount[k];
    std::swap(inCount, byPlace);
    for (size_t k = 0; k < n; ++k) byPlace[position[k]] = outCount[k];
    std::swap(outCount, byPlace);
  }

  LargeArray<double> buffer(2 * n);
  LargeArray<double> time(n);
  std::fill_n(time.get(), n, 0.0);
  double* prob[2] = {buffer.get(), buffer.get() + n};
  for (size_t k = 0; k < n; ++k) prob[0][position[k]] = initial[k] ? 1.0 : share;

  FlowTables tables =
      BuildTables(network.Arcs(), indexOfSlot.get(), inCount.get(), outCount.get(), n);
  tables.classBegin = std::move(classBegin);
  const double* result = RunSteps(tables, n, steps, prob, time.get());

  size_t k = 0;
  for (NodeEntry& e : nodes) {
    const size_t at = position[k++];
    double t = time[at];
    const double p = result[at];
    if (t > 0.0 && p > 0.0) t = t / p;
    e.m_node.m_prob = p;
    e.m_node.m_time = t;
  }
}
