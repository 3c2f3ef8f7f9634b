#include "propagate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "large_buffer.h"
#include "network.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;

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

unsigned AutoThreadCount(size_t work) {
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

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The arcs as two compressed tables over the node places, laid out once for
// a whole network: for each place its outgoing arcs' probabilities, and its
// incoming arcs' source places and probabilities, each group in arc-list
// order. A node's outflow and inflow are sums over its own group only, so
// every node's sums are formed in the same order as a loop over the arc list
// would form them, while a step reads the tables front to back.
struct Base {
  size_t places = 0;
  size_t arcs = 0;
  std::vector<uint32_t> classBegin;  // bounds of the degree classes over the places
  LargeArray<uint32_t> outStart;     // places + 1 group bounds
  LargeArray<double> outProb;
  LargeArray<uint32_t> inStart;  // places + 1 group bounds
  LargeArray<uint32_t> inSource;
  LargeArray<double> inProb;
};

// The terms of a node laid out on its own, once an edit has touched it: its
// outgoing probabilities, and its incoming sources and probabilities, in
// arc-list order.
struct Terms {
  std::vector<double> outProb;
  std::vector<uint32_t> inSource;
  std::vector<double> inProb;
};

// A stretch of one step: places [begin, end) of degree class `kernel` in the
// base tables, or (kernel < 0) entries [begin, end) of the patched nodes.
struct Unit {
  uint32_t begin;
  uint32_t end;
  int32_t kernel;
};
constexpr int32_t kPatched = -1;

// Working arrays of runs, kept between them: the first touch of fresh memory
// costs more than a short run.
struct Scratch {
  size_t places = 0;
  LargeArray<double> prob;  // two steps' worth
  LargeArray<double> time;
};

class ScratchPool {
 public:
  std::unique_ptr<Scratch> Take(size_t places) {
    {
      std::lock_guard lock(m_mutex);
      if (m_kept && m_kept->places >= places) return std::move(m_kept);
    }
    auto s = std::make_unique<Scratch>();
    s->places = places;
    s->prob = LargeArray<double>(2 * places + 1);
    s->time = LargeArray<double>(places + 1);
    return s;
  }
  void Give(std::unique_ptr<Scratch> s) {
    std::lock_guard lock(m_mutex);
    if (!m_kept || m_kept->places < s->places) m_kept = std::move(s);
  }

 private:
  std::mutex m_mutex;
  std::unique_ptr<Scratch> m_kept;
};

}  // namespace

struct PropagationJob::Data {
  std::shared_ptr<const Base> base;
  std::shared_ptr<ScratchPool> scratch;
  size_t places = 0;
  size_t arcs = 0;
  std::vector<Unit> units;
  std::vector<uint32_t> patchedPlace;
  std::vector<std::shared_ptr<const Terms>> patchedTerms;
  std::vector<uint32_t> placeOf;  // by list position
  std::vector<uint8_t> initial;   // by list position
  int states = 0;
  bool anyInitial = false;
};

namespace {

using Data = PropagationJob::Data;

// One step for the places [begin, end): exactly the sums of the plain loop
// over the arc list, node by node, from the probabilities of the previous
// step (`before`) into `after`.
void StepNodes(const Base& t, size_t begin, size_t end, double step, const double* before,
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

// The step for a run of places that all have `In` arcs in and `Out` arcs
// out: the same sums as StepNodes, with loops the compiler lays out in full.
template <int In, int Out>
void StepFixed(const Base& t, size_t begin, size_t end, double step, const double* before,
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

using StepFunction = void (*)(const Base&, size_t, size_t, double, const double*, double*,
                              double*);
constexpr int kFixedDegrees = 8;

template <size_t... I>
constexpr std::array<StepFunction, sizeof...(I)> FixedSteps(std::index_sequence<I...>) {
  return {&StepFixed<static_cast<int>(I / kFixedDegrees), static_cast<int>(I % kFixedDegrees)>...};
}
constexpr auto kFixedSteps = FixedSteps(std::make_index_sequence<kFixedDegrees * kFixedDegrees>{});

// The same sums for nodes laid out on their own.
void StepPatched(const Data& d, size_t begin, size_t end, double step, const double* before,
                 double* after, double* time) {
  for (size_t i = begin; i < end; ++i) {
    const uint32_t k = d.patchedPlace[i];
    const Terms& terms = *d.patchedTerms[i];
    const double p = before[k];
    double outflow = 0.0;
    for (const double w : terms.outProb) {
      const double f = p * w;
      outflow = outflow - f;
    }
    double inflow = 0.0;
    const size_t count = terms.inSource.size();
    for (size_t e = 0; e < count; ++e) {
      const double f = before[terms.inSource[e]] * terms.inProb[e];
      inflow = f + inflow;
    }
    const double delta = outflow + inflow;
    after[k] = p + delta;
    time[k] = time[k] + step * delta;
  }
}

void StepUnits(const Data& d, const Unit* first, const Unit* last, double step,
               const double* before, double* after, double* time) {
  const Base& t = *d.base;
  for (const Unit* u = first; u != last; ++u) {
    if (u->kernel == kPatched) {
      StepPatched(d, u->begin, u->end, step, before, after, time);
      continue;
    }
    const uint32_t in = static_cast<uint32_t>(u->kernel) / kDegreeClasses;
    const uint32_t out = static_cast<uint32_t>(u->kernel) % kDegreeClasses;
    if (in < kFixedDegrees && out < kFixedDegrees)
      kFixedSteps[in * kFixedDegrees + out](t, u->begin, u->end, step, before, after, time);
    else
      StepNodes(t, u->begin, u->end, step, before, after, time);
  }
}

// The work of a unit, in nodes plus terms, for sharing a step out evenly.
size_t UnitWork(const Data& d, const Unit& u) {
  if (u.kernel == kPatched) {
    size_t w = 0;
    for (uint32_t i = u.begin; i < u.end; ++i) {
      const Terms& terms = *d.patchedTerms[i];
      w += 1 + terms.outProb.size() + terms.inSource.size();
    }
    return w;
  }
  const Base& t = *d.base;
  return (u.end - u.begin) + (t.outStart[u.end] - t.outStart[u.begin]) +
         (t.inStart[u.end] - t.inStart[u.begin]);
}

// Cuts the units of a step into `pieces` runs of about equal work: pieces[i]
// is the first unit of piece i in `cut` (one more bound at the end).
void CutPieces(const Data& d, size_t pieces, std::vector<Unit>& cut, std::vector<size_t>& bounds) {
  size_t total = 0;
  for (const Unit& u : d.units) total += UnitWork(d, u);
  const size_t share = std::max<size_t>(1, (total + pieces - 1) / pieces);
  cut.clear();
  bounds.assign(1, 0);
  size_t filled = 0;  // work in the piece under way
  for (Unit u : d.units) {
    while (u.begin < u.end) {
      // Take places (or patched nodes) one at a time until the piece is full.
      uint32_t k = u.begin;
      while (k < u.end && filled < share) {
        filled += UnitWork(d, Unit{k, k + 1, u.kernel});
        ++k;
      }
      cut.push_back(Unit{u.begin, k, u.kernel});
      u.begin = k;
      if (filled >= share && bounds.size() < pieces) {
        bounds.push_back(cut.size());
        filled = 0;
      }
    }
  }
  if (bounds.back() != cut.size()) bounds.push_back(cut.size());
}

// The steps on several threads. Each step is cut into many pieces of about
// equal work, handed out in order from one counter. A thread that takes a
// piece of the next step first waits until every piece of the current one is
// done. A thread the system suspends thus holds up the others by one piece
// at most, rather than by its whole share of a step.
bool RunShared(const Data& d, unsigned threads, int32_t steps, double* prob[2], double* time,
               const PropagationControl& control) {
  std::vector<Unit> cut;
  std::vector<size_t> bounds;
  CutPieces(d, size_t{16} * threads, cut, bounds);
  const size_t pieces = bounds.size() - 1;
  if (pieces == 0) return !(control.cancel && control.cancel->load());
  const uint64_t last = static_cast<uint64_t>(steps) * pieces;
  std::atomic<uint64_t> taken{0};
  std::atomic<uint64_t> finished{0};
  std::atomic<bool> cancelled{false};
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
      if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
        // Every piece taken still counts itself done, so that no thread waits
        // for it; no piece is taken after this.
        cancelled.store(true, std::memory_order_relaxed);
        taken.store(last, std::memory_order_relaxed);
      } else {
        StepUnits(d, cut.data() + bounds[piece], cut.data() + bounds[piece + 1],
                  static_cast<double>(step), prob[(step - 1) & 1], prob[step & 1], time);
      }
      const uint64_t done = finished.fetch_add(1, std::memory_order_release) + 1;
      if (control.stepsDone && done % pieces == 0)
        control.stepsDone->store(static_cast<int32_t>(done / pieces), std::memory_order_relaxed);
      finished.notify_all();
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
  }
  return !cancelled.load();
}

}  // namespace

PropagationJob::PropagationJob(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
PropagationJob::~PropagationJob() = default;

size_t PropagationJob::NodeCount() const {
  return m_data->placeOf.size();
}

size_t PropagationJob::ArcCount() const {
  return m_data->arcs;
}

bool PropagationJob::Run(int32_t steps, const PropagationControl& control,
                         PropagationResults& out) const {
  const Data& d = *m_data;
  const size_t n = d.placeOf.size();
  // With an initial state, every other node starts empty.
  const double share = d.anyInitial ? 0.0 : d.states > 1 ? 1.0 / d.states : 1.0;
  const std::atomic<bool>* cancel = control.cancel;
  if (steps <= 0 || n == 0) {
    // Only the start, and no tables.
    if (cancel && cancel->load()) return false;
    std::vector<double> prob(n), time(n, 0.0);
    for (size_t k = 0; k < n; ++k) prob[k] = d.initial[k] ? 1.0 : share;
    if (control.observe) control.observe(0, prob);
    out.prob = std::move(prob);
    out.time = std::move(time);
    if (control.stepsDone) control.stepsDone->store(0);
    return true;
  }

  std::unique_ptr<Scratch> scratch = d.scratch->Take(d.places);
  struct GiveBack {
    ScratchPool& pool;
    std::unique_ptr<Scratch>& s;
    ~GiveBack() { pool.Give(std::move(s)); }
  } giveBack{*d.scratch, scratch};
  double* prob[2] = {scratch->prob.get(), scratch->prob.get() + d.places};
  double* time = scratch->time.get();
  std::fill_n(prob[0], d.places, 0.0);
  std::fill_n(time, d.places, 0.0);
  for (size_t k = 0; k < n; ++k) prob[0][d.placeOf[k]] = d.initial[k] ? 1.0 : share;

  std::vector<double> seen;
  auto observe = [&](int32_t step, const double* values) {
    if (control.observed.empty()) {
      seen.resize(n);
      for (size_t k = 0; k < n; ++k) seen[k] = values[d.placeOf[k]];
    } else {
      seen.resize(n);
      for (uint32_t k : control.observed)
        if (k < n) seen[k] = values[d.placeOf[k]];
    }
    control.observe(step, seen);
  };

  const unsigned threads =
      control.observe ? 1
      : control.threads ? control.threads
                        : AutoThreadCount(d.places + d.arcs);
  if (threads == 1) {
    if (control.observe) observe(0, prob[0]);
    const Unit* first = d.units.data();
    const Unit* last = first + d.units.size();
    for (int32_t step = 1; step <= steps; ++step) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return false;
      StepUnits(d, first, last, static_cast<double>(step), prob[(step - 1) & 1], prob[step & 1],
                time);
      if (control.stepsDone) control.stepsDone->store(step, std::memory_order_relaxed);
      if (control.observe) observe(step, prob[step & 1]);
    }
  } else if (!RunShared(d, threads, steps, prob, time, control)) {
    return false;
  }

  const double* result = prob[steps & 1];
  out.prob.resize(n);
  out.time.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const uint32_t at = d.placeOf[k];
    double tm = time[at];
    const double p = result[at];
    if (tm > 0.0 && p > 0.0) tm = tm / p;
    out.prob[k] = p;
    out.time[k] = tm;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The engine.

struct CPropagationEngine::State {
  uint64_t identity = 0;
  uint64_t logPos = 0;
  std::shared_ptr<const Base> base;
  std::shared_ptr<ScratchPool> scratch = std::make_shared<ScratchPool>();
  size_t arcs = 0;
  // By place: the node's slot (kNone once removed) and how it is stepped;
  // the terms of the places stepped from their own, in place order (few
  // beside the rest, so kept apart rather than as an array over all places).
  enum : uint8_t { kInBase, kPatchedPlace, kDead };
  std::vector<uint32_t> placeSlot;
  std::vector<uint8_t> placeState;
  std::map<uint32_t, std::shared_ptr<const Terms>> terms;
  std::vector<uint32_t> slotToPlace;
  // By list position: creation number, place and kind.
  std::vector<uint64_t> posSeq;
  std::vector<uint32_t> posPlace;
  std::vector<int32_t> posKind;
  std::set<uint32_t> excludedBase;  // places of the base tables not stepped from them

  void Build(const CNetwork& net);
  bool Follow(const CNetwork& net);
  void Relayout(const CNetwork& net, uint32_t place);
  size_t PositionOf(uint64_t seq) const {
    return static_cast<size_t>(std::lower_bound(posSeq.begin(), posSeq.end(), seq) -
                               posSeq.begin());
  }
  void SetSlotPlace(uint32_t slot, uint32_t place) {
    if (slot >= slotToPlace.size()) slotToPlace.resize(std::max<size_t>(slot + 1, slotToPlace.size() * 2), kNone);
    slotToPlace[slot] = place;
  }
  std::shared_ptr<const PropagationJob> MakeJob() const;
};

// Lays the whole network out: one walk over the nodes, which the arc indexes
// tell how many arcs each has, and one over the arcs, each arc taking the next
// free place of its source's and of its target's group.
void CPropagationEngine::State::Build(const CNetwork& net) {
  auto tables = std::make_shared<Base>();
  Base& t = *tables;
  const CNetwork::NodeList& nodes = net.Nodes();
  const CNetwork::ArcList& arcList = net.Arcs();
  const size_t n = nodes.size();
  const size_t m = arcList.size();
  t.places = n;
  t.arcs = m;
  std::vector<uint32_t> place(n), inCount(n), outCount(n);  // by list position
  std::vector<uint32_t> slotOf(n);
  std::vector<uint32_t> classStart(kDegreeClasses * kDegreeClasses + 1, 0);
  posSeq.resize(n);
  posKind.resize(n);
  size_t j = 0;
  for (const NodeEntry& e : nodes) {
    slotOf[j] = e.Slot();
    posSeq[j] = e.m_seq;
    posKind[j] = e.m_node.m_kind;
    inCount[j] = static_cast<uint32_t>(e.m_in.size());
    outCount[j] = static_cast<uint32_t>(e.m_out.size());
    place[j] = DegreeClass(inCount[j], outCount[j]);
    ++classStart[place[j] + 1];
    ++j;
  }
  for (size_t c = 1; c < classStart.size(); ++c) classStart[c] += classStart[c - 1];
  t.classBegin = classStart;
  slotToPlace.assign(nodes.SlotLimit(), kNone);
  placeSlot.assign(n, kNone);
  t.outStart = LargeArray<uint32_t>(n + 1);
  t.inStart = LargeArray<uint32_t>(n + 1);
  t.outStart[0] = t.inStart[0] = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t at = classStart[place[k]]++;
    place[k] = at;
    slotToPlace[slotOf[k]] = at;
    placeSlot[at] = slotOf[k];
    t.outStart[at + 1] = outCount[k];
    t.inStart[at + 1] = inCount[k];
  }
  for (size_t k = 0; k < n; ++k) {
    t.outStart[k + 1] += t.outStart[k];
    t.inStart[k + 1] += t.inStart[k];
  }
  posPlace = std::move(place);

  t.outProb = LargeArray<double>(m);
  t.inProb = LargeArray<double>(m);
  // Padded, so that a step may look ahead past the last arc.
  t.inSource = LargeArray<uint32_t>(m + kPrefetchAhead);
  std::fill_n(t.inSource.get() + m, kPrefetchAhead, 0u);
  // Working arrays of the layout, filled once: small pages, faulted in at
  // once (see AllocateLarge).
  LargeArray<uint32_t> outNext(n, false, true), inNext(n, false, true);
  std::copy(t.outStart.get(), t.outStart.get() + n, outNext.get());
  std::copy(t.inStart.get(), t.inStart.get() + n, inNext.get());
  const uint32_t* placeOfSlot = slotToPlace.data();
  if (m < kDirectBelow) {
    for (const ArcEntry& a : arcList) {
      const uint32_t s = placeOfSlot[a.m_fromSlot];
      const uint32_t d = placeOfSlot[a.m_toSlot];
      const double w = a.m_arc.m_prob;
      t.outProb[outNext[s]++] = w;
      const uint32_t q = inNext[d]++;
      t.inSource[q] = s;
      t.inProb[q] = w;
    }
  } else {
    // Writing straight to the places touches a different cache line per arc
    // all over the tables. Each table is dealt to about a thousand buckets
    // of neighbouring places in a walk over the arcs (sequential streams),
    // and each bucket, small enough to stay in cache, is then spread to its
    // places' groups, where arc order is kept. The buffer the items are dealt
    // to holds about half of one table at a time (the places are split in two
    // where their groups reach half the arcs): four walks over the arcs cost
    // less than holding buffers as large as the tables beside them while a
    // large network is being opened.
    const unsigned shift = BucketShift(n);
    const size_t buckets = ((n - 1) >> shift) + 1;
    struct Item {
      double weight;
      uint32_t node;    // the place whose group receives the item
      uint32_t source;  // incoming table: the place the arc leaves
    };
    static_assert(sizeof(Item) == 16);
    // The first item of bucket b in a table whose group bounds are `start`.
    const auto firstItem = [&](const uint32_t* start, size_t b) -> size_t {
      return b < buckets ? start[b << shift] : m;
    };
    const auto splitOf = [&](const uint32_t* start) {
      size_t b = 0;
      while (b < buckets && firstItem(start, b) < m / 2) ++b;
      return b;
    };
    const size_t outSplit = splitOf(t.outStart.get()), inSplit = splitOf(t.inStart.get());
    const size_t capacity =
        std::max({firstItem(t.outStart.get(), outSplit), m - firstItem(t.outStart.get(), outSplit),
                  firstItem(t.inStart.get(), inSplit), m - firstItem(t.inStart.get(), inSplit)});
    LargeArray<Item> items(capacity, false, true);
    std::vector<size_t> bucket(buckets);
    // Deals the items of the places in buckets [lo, hi) of one table and
    // returns how many there are. `item` gives an arc's item, `place` the
    // place whose group it goes to.
    const auto deal = [&](const uint32_t* start, size_t lo, size_t hi, auto place, auto item) {
      const size_t first = firstItem(start, lo);
      for (size_t b = lo; b < hi; ++b) bucket[b] = firstItem(start, b) - first;
      const size_t placeLo = lo << shift, placeHi = std::min(hi << shift, n);
      for (const ArcEntry& a : arcList) {
        const uint32_t p = place(a);
        if (p >= placeLo && p < placeHi) items[bucket[p >> shift]++] = item(a, p);
      }
      return firstItem(start, hi) - first;
    };
    for (const auto& [lo, hi] : {std::pair<size_t, size_t>{0, outSplit}, {outSplit, buckets}}) {
      const size_t count = deal(
          t.outStart.get(), lo, hi, [&](const ArcEntry& a) { return placeOfSlot[a.m_fromSlot]; },
          [](const ArcEntry& a, uint32_t s) { return Item{a.m_arc.m_prob, s, 0}; });
      for (size_t x = 0; x < count; ++x) t.outProb[outNext[items[x].node]++] = items[x].weight;
    }
    for (const auto& [lo, hi] : {std::pair<size_t, size_t>{0, inSplit}, {inSplit, buckets}}) {
      const size_t count = deal(
          t.inStart.get(), lo, hi, [&](const ArcEntry& a) { return placeOfSlot[a.m_toSlot]; },
          [&](const ArcEntry& a, uint32_t d) {
            return Item{a.m_arc.m_prob, d, placeOfSlot[a.m_fromSlot]};
          });
      for (size_t y = 0; y < count; ++y) {
        const Item& item = items[y];
        const uint32_t q = inNext[item.node]++;
        t.inSource[q] = item.source;
        t.inProb[q] = item.weight;
      }
    }
  }

  base = std::move(tables);
  arcs = m;
  placeState.assign(n, kInBase);
  terms.clear();
  excludedBase.clear();
  identity = net.Identity();
  logPos = net.LogEnd();
}

// A node's terms from its arc indexes, in arc-list (creation) order.
void CPropagationEngine::State::Relayout(const CNetwork& net, uint32_t place) {
  const NodeEntry& e = *net.Nodes().AtSlot(placeSlot[place]);
  std::vector<std::pair<uint64_t, double>> outs;
  outs.reserve(e.m_out.size());
  for (const IndexItem& item : e.m_out) outs.emplace_back(item.second->m_seq, item.second->m_arc.m_prob);
  std::sort(outs.begin(), outs.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  struct In {
    uint64_t seq;
    uint32_t source;
    double weight;
  };
  std::vector<In> ins;
  ins.reserve(e.m_in.size());
  for (const IndexItem& item : e.m_in)
    ins.push_back({item.second->m_seq, slotToPlace[item.first->Slot()], item.second->m_arc.m_prob});
  std::sort(ins.begin(), ins.end(), [](const In& a, const In& b) { return a.seq < b.seq; });
  auto t = std::make_shared<Terms>();
  t->outProb.reserve(outs.size());
  for (const auto& o : outs) t->outProb.push_back(o.second);
  t->inSource.reserve(ins.size());
  t->inProb.reserve(ins.size());
  for (const In& i : ins) {
    t->inSource.push_back(i.source);
    t->inProb.push_back(i.weight);
  }
  terms[place] = std::move(t);
  if (placeState[place] == kInBase && place < base->places) excludedBase.insert(place);
  placeState[place] = kPatchedPlace;
}

// Replays the network's changes since the last look. False when laying the
// whole network out again is the better way.
bool CPropagationEngine::State::Follow(const CNetwork& net) {
  std::set<uint32_t> touched;
  const uint64_t end = net.LogEnd();
  const NetworkChange* change = net.Log(logPos);
  auto touch = [&](uint32_t slot) {
    if (slot < slotToPlace.size() && slotToPlace[slot] != kNone) touched.insert(slotToPlace[slot]);
  };
  for (uint64_t r = logPos; r < end; ++r, ++change) {
    const NetworkChange& c = *change;
    switch (c.type) {
      case NetworkChange::NodeAdded: {
        const uint32_t place = static_cast<uint32_t>(placeSlot.size());
        placeSlot.push_back(c.slot);
        placeState.push_back(kPatchedPlace);
        terms[place] = std::make_shared<Terms>();
        SetSlotPlace(c.slot, place);
        const size_t pos = PositionOf(c.seq);
        posSeq.insert(posSeq.begin() + static_cast<std::ptrdiff_t>(pos), c.seq);
        posPlace.insert(posPlace.begin() + static_cast<std::ptrdiff_t>(pos), place);
        posKind.insert(posKind.begin() + static_cast<std::ptrdiff_t>(pos), c.kind);
        touched.insert(place);
        break;
      }
      case NetworkChange::NodeRemoved: {
        const uint32_t place = slotToPlace[c.slot];
        slotToPlace[c.slot] = kNone;
        placeSlot[place] = kNone;
        if (placeState[place] == kInBase) excludedBase.insert(place);
        placeState[place] = kDead;
        terms.erase(place);
        touched.erase(place);
        const size_t pos = PositionOf(c.seq);
        posSeq.erase(posSeq.begin() + static_cast<std::ptrdiff_t>(pos));
        posPlace.erase(posPlace.begin() + static_cast<std::ptrdiff_t>(pos));
        posKind.erase(posKind.begin() + static_cast<std::ptrdiff_t>(pos));
        break;
      }
      case NetworkChange::ArcAdded:
      case NetworkChange::ArcRemoved:
        arcs += c.type == NetworkChange::ArcAdded ? 1 : -1;
        [[fallthrough]];
      case NetworkChange::ArcWeight:
        touch(c.slot);
        touch(c.toSlot);
        break;
      case NetworkChange::NodeKind:
        posKind[PositionOf(c.seq)] = c.kind;
        break;
    }
  }
  logPos = end;
  // Once a good part of the nodes steps outside the tables, they are laid
  // out afresh.
  const size_t limit = base->places / 16 + 256;
  if (excludedBase.size() + touched.size() > limit || placeSlot.size() - base->places > limit)
    return false;
  for (uint32_t place : touched) Relayout(net, place);
  return true;
}

std::shared_ptr<const PropagationJob> CPropagationEngine::State::MakeJob() const {
  auto d = std::make_unique<Data>();
  d->base = base;
  d->scratch = scratch;
  d->places = placeSlot.size();
  d->arcs = arcs;
  // The degree classes of the tables, without the places stepped otherwise.
  auto skip = excludedBase.begin();
  const std::vector<uint32_t>& bounds = base->classBegin;
  for (size_t c = 0; c + 1 < bounds.size(); ++c) {
    uint32_t b = bounds[c];
    const uint32_t e = bounds[c + 1];
    while (skip != excludedBase.end() && *skip < e) {
      if (*skip > b) d->units.push_back({b, *skip, static_cast<int32_t>(c)});
      b = *skip + 1;
      ++skip;
    }
    if (b < e) d->units.push_back({b, e, static_cast<int32_t>(c)});
  }
  d->patchedPlace.reserve(terms.size());
  d->patchedTerms.reserve(terms.size());
  for (const auto& [place, own] : terms) {
    d->patchedPlace.push_back(place);
    d->patchedTerms.push_back(own);
  }
  if (!terms.empty()) d->units.push_back({0, static_cast<uint32_t>(terms.size()), kPatched});
  d->placeOf = posPlace;
  const size_t n = posKind.size();
  d->initial.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const int32_t kind = posKind[k];
    if (kind < 2) ++d->states;
    if (kind == 1) d->anyInitial = true;
    d->initial[k] = kind == 1;
  }
  return std::shared_ptr<const PropagationJob>(new PropagationJob(std::move(d)));
}

CPropagationEngine::CPropagationEngine() : m_state(std::make_unique<State>()) {}
CPropagationEngine::~CPropagationEngine() = default;

std::shared_ptr<const PropagationJob> CPropagationEngine::Prepare(const CNetwork& network) {
  State& s = *m_state;
  const bool current = s.base && s.identity == network.Identity() &&
                       s.logPos >= network.LogStart() && s.logPos <= network.LogEnd();
  if (!current || !s.Follow(network)) s.Build(network);
  return s.MakeJob();
}

bool CPropagationEngine::MatchesFreshLayout(const CNetwork& network) {
  const State& s = *m_state;
  if (!s.base || s.identity != network.Identity() || s.logPos != network.LogEnd()) return false;
  const size_t n = network.Nodes().size();
  if (s.posPlace.size() != n) return false;
  std::vector<uint32_t> posOfPlace(s.placeSlot.size(), kNone);
  for (size_t k = 0; k < n; ++k) posOfPlace[s.posPlace[k]] = static_cast<uint32_t>(k);
  std::vector<uint32_t> posOfSlot(network.Nodes().SlotLimit(), kNone);
  size_t k = 0;
  for (const NodeEntry& e : network.Nodes()) posOfSlot[e.Slot()] = static_cast<uint32_t>(k++);
  size_t arcs = 0;
  k = 0;
  for (const NodeEntry& e : network.Nodes()) {
    const uint32_t place = s.posPlace[k];
    if (s.posSeq[k] != e.m_seq || s.posKind[k] != e.m_node.m_kind || s.placeSlot[place] != e.Slot())
      return false;
    // The node's terms as the network has them, in arc order.
    std::vector<std::pair<uint64_t, double>> outs;
    std::vector<std::tuple<uint64_t, uint32_t, double>> ins;
    for (const IndexItem& item : e.m_out) outs.emplace_back(item.second->m_seq, item.second->m_arc.m_prob);
    for (const IndexItem& item : e.m_in)
      ins.emplace_back(item.second->m_seq, posOfSlot[item.first->Slot()], item.second->m_arc.m_prob);
    std::sort(outs.begin(), outs.end());
    std::sort(ins.begin(), ins.end());
    arcs += outs.size();
    // And as the engine steps them.
    std::vector<double> outProb;
    std::vector<std::pair<uint32_t, double>> in;
    if (s.placeState[place] == State::kPatchedPlace) {
      const Terms& t = *s.terms.at(place);
      outProb = t.outProb;
      for (size_t i = 0; i < t.inSource.size(); ++i) in.emplace_back(posOfPlace[t.inSource[i]], t.inProb[i]);
    } else if (s.placeState[place] == State::kInBase && place < s.base->places) {
      const Base& b = *s.base;
      outProb.assign(b.outProb.get() + b.outStart[place], b.outProb.get() + b.outStart[place + 1]);
      for (uint32_t i = b.inStart[place]; i < b.inStart[place + 1]; ++i)
        in.emplace_back(posOfPlace[b.inSource[i]], b.inProb[i]);
    } else {
      return false;
    }
    if (outProb.size() != outs.size() || in.size() != ins.size()) return false;
    for (size_t i = 0; i < outs.size(); ++i)
      if (!SameBits(outProb[i], outs[i].second)) return false;
    for (size_t i = 0; i < ins.size(); ++i)
      if (in[i].first != std::get<1>(ins[i]) || !SameBits(in[i].second, std::get<2>(ins[i])))
        return false;
    ++k;
  }
  return arcs == s.arcs;
}

void WriteResults(CNetwork& network, const PropagationResults& results) {
  int32_t k = 0;
  for (NodeEntry& e : network.Nodes()) {
    e.m_index = k;
    e.m_node.m_prob = results.prob[static_cast<size_t>(k)];
    e.m_node.m_time = results.time[static_cast<size_t>(k)];
    ++k;
  }
}

void Propagate(CNetwork& network, int32_t steps, unsigned threads) {
  if (steps <= 0 || network.Nodes().empty()) {
    // Only the start: two passes over the nodes, and no tables.
    int states = 0;
    bool anyInitial = false;
    int32_t j = 0;
    for (NodeEntry& e : network.Nodes()) {
      const int32_t kind = e.m_node.m_kind;
      if (kind < 2) ++states;
      if (kind == 1) anyInitial = true;
      e.m_index = j++;
      e.m_node.m_time = 0.0;
    }
    const double share = anyInitial ? 0.0 : states > 1 ? 1.0 / states : 1.0;
    for (NodeEntry& e : network.Nodes()) e.m_node.m_prob = e.m_node.m_kind == 1 ? 1.0 : share;
    return;
  }
  CPropagationEngine engine;
  PropagationControl control;
  control.threads = threads;
  PropagationResults results;
  engine.Prepare(network)->Run(steps, control, results);
  WriteResults(network, results);
}
