#include "chain_simulation.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace {
constexpr uint32_t kMultiplier0 = 0xD2511F53u, kMultiplier1 = 0xCD9E8D57u;
constexpr uint32_t kWeyl0 = 0x9E3779B9u, kWeyl1 = 0xBB67AE85u;
}  // namespace

std::array<uint32_t, 4> Philox4x32(std::array<uint32_t, 4> c, std::array<uint32_t, 2> k) {
  for (int round = 0; round < 10; ++round) {
    if (round > 0) {
      k[0] += kWeyl0;
      k[1] += kWeyl1;
    }
    const uint64_t p0 = uint64_t{kMultiplier0} * c[0];
    const uint64_t p1 = uint64_t{kMultiplier1} * c[2];
    c = {static_cast<uint32_t>(p1 >> 32) ^ c[1] ^ k[0], static_cast<uint32_t>(p1),
         static_cast<uint32_t>(p0 >> 32) ^ c[3] ^ k[1], static_cast<uint32_t>(p0)};
  }
  return c;
}

DrawWords Draw(uint64_t seed, uint64_t run, uint64_t step) {
  const std::array<uint32_t, 4> x =
      Philox4x32({static_cast<uint32_t>(step), static_cast<uint32_t>(step >> 32),
                  static_cast<uint32_t>(run), static_cast<uint32_t>(run >> 32)},
                 {static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)});
  return {(static_cast<uint64_t>(x[1]) << 32) | x[0], (static_cast<uint64_t>(x[3]) << 32) | x[2]};
}

namespace {

// Philox on lanes side by side, so that the compiler can use vector
// multiplies; integer arithmetic only, so every machine gets the same words.
constexpr size_t kLanes = 64;
using LanesFunction = void (*)(uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t, uint32_t);

__attribute__((always_inline)) inline void PhiloxLanesBody(uint32_t* __restrict c0,
                                                           uint32_t* __restrict c1,
                                                           uint32_t* __restrict c2,
                                                           uint32_t* __restrict c3, uint32_t key0,
                                                           uint32_t key1) {
  for (int round = 0; round < 10; ++round) {
    if (round > 0) {
      key0 += kWeyl0;
      key1 += kWeyl1;
    }
    for (size_t j = 0; j < kLanes; ++j) {
      const uint64_t p0 = uint64_t{kMultiplier0} * c0[j];
      const uint64_t p1 = uint64_t{kMultiplier1} * c2[j];
      const uint32_t x0 = static_cast<uint32_t>(p1 >> 32) ^ c1[j] ^ key0;
      const uint32_t x2 = static_cast<uint32_t>(p0 >> 32) ^ c3[j] ^ key1;
      c1[j] = static_cast<uint32_t>(p1);
      c3[j] = static_cast<uint32_t>(p0);
      c0[j] = x0;
      c2[j] = x2;
    }
  }
}

// One version per vector width, chosen once at the first draw. Not by the
// loader's indirect functions: their choosers run before a sanitizer's
// runtime is ready.
__attribute__((target("avx512f"), optimize("O3"))) void PhiloxLanesAvx512(
    uint32_t* c0, uint32_t* c1, uint32_t* c2, uint32_t* c3, uint32_t key0, uint32_t key1) {
  PhiloxLanesBody(c0, c1, c2, c3, key0, key1);
}
__attribute__((target("avx2"), optimize("O3"))) void PhiloxLanesAvx2(uint32_t* c0, uint32_t* c1,
                                                                     uint32_t* c2, uint32_t* c3,
                                                                     uint32_t key0, uint32_t key1) {
  PhiloxLanesBody(c0, c1, c2, c3, key0, key1);
}
__attribute__((optimize("O3"))) void PhiloxLanesPlain(uint32_t* c0, uint32_t* c1, uint32_t* c2,
                                                      uint32_t* c3, uint32_t key0, uint32_t key1) {
  PhiloxLanesBody(c0, c1, c2, c3, key0, key1);
}

LanesFunction ChooseLanes() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return PhiloxLanesAvx512;
  if (__builtin_cpu_supports("avx2")) return PhiloxLanesAvx2;
  return PhiloxLanesPlain;
}

void PhiloxLanes(uint32_t* c0, uint32_t* c1, uint32_t* c2, uint32_t* c3, uint32_t key0,
                 uint32_t key1) {
  static const LanesFunction chosen = ChooseLanes();
  chosen(c0, c1, c2, c3, key0, key1);
}

}  // namespace

namespace {

template <LanesFunction lanes>
void DrawRunsBy(uint64_t seed, uint64_t firstRun, uint64_t step, size_t count, DrawWords* out) {
  alignas(64) uint32_t c0[kLanes], c1[kLanes], c2[kLanes], c3[kLanes];
  for (size_t done = 0; done < count; done += kLanes) {
    for (size_t j = 0; j < kLanes; ++j) {
      const uint64_t run = firstRun + done + j;
      c0[j] = static_cast<uint32_t>(step);
      c1[j] = static_cast<uint32_t>(step >> 32);
      c2[j] = static_cast<uint32_t>(run);
      c3[j] = static_cast<uint32_t>(run >> 32);
    }
    lanes(c0, c1, c2, c3, static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32));
    const size_t n = std::min(kLanes, count - done);
    for (size_t j = 0; j < n; ++j)
      out[done + j] = {(static_cast<uint64_t>(c1[j]) << 32) | c0[j],
                       (static_cast<uint64_t>(c3[j]) << 32) | c2[j]};
  }
}

}  // namespace

void DrawRuns(uint64_t seed, uint64_t firstRun, uint64_t step, size_t count, DrawWords* out) {
  DrawRunsBy<PhiloxLanes>(seed, firstRun, step, count, out);
}

std::vector<DrawRunsFunction> DrawRunsVersions() {
  __builtin_cpu_init();
  std::vector<DrawRunsFunction> versions{DrawRunsBy<PhiloxLanesPlain>};
  if (__builtin_cpu_supports("avx2")) versions.push_back(DrawRunsBy<PhiloxLanesAvx2>);
  if (__builtin_cpu_supports("avx512f")) versions.push_back(DrawRunsBy<PhiloxLanesAvx512>);
  return versions;
}

ChainSampler::ChainSampler(const MarkovChain& chain, RowSampler method)
    : m_states(chain.StateCount()), m_method(method) {
  const size_t n = static_cast<size_t>(m_states);
  for (int32_t s = 0; s < m_states; ++s)
    if (chain.IsInitial(s)) m_start.push_back(s);
  if (m_start.empty())
    for (int32_t s = 0; s < m_states; ++s) m_start.push_back(s);

  // A row that stays with some chance has one outcome more than arcs.
  m_rowStart.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const int32_t s = static_cast<int32_t>(i);
    const int64_t arcs = chain.RowStart(s + 1) - chain.RowStart(s);
    const bool stays = chain.StaysWithPositiveProbability(s);
    // A state without arcs stays for certain: no table, Next() sees an empty row.
    const int64_t outcomes = arcs == 0 ? 0 : arcs + (method == RowSampler::Alias && stays ? 1 : 0);
    m_rowStart[i + 1] = m_rowStart[i] + outcomes;
  }
  m_entries.resize(static_cast<size_t>(m_rowStart[n]));
  for (int32_t s = 0; s < m_states; ++s) {
    const int64_t first = chain.RowStart(s), last = chain.RowStart(s + 1);
    if (first == last) continue;
    if (method == RowSampler::Alias) {
      BuildAlias(chain, s);
      continue;
    }
    double sum = 0.0;
    Entry* out = &m_entries[static_cast<size_t>(m_rowStart[static_cast<size_t>(s)])];
    for (int64_t a = first; a < last; ++a, ++out) {
      sum += chain.Weight(a);
      *out = {sum, chain.Target(a), chain.Target(a)};
    }
    // A row that adds up to 1 never stays, whatever its rounded running sum.
    if (!chain.StaysWithPositiveProbability(s))
      out[-1].value = std::numeric_limits<double>::infinity();
  }
}

void ChainSampler::BuildAlias(const MarkovChain& chain, int32_t s) {
  const int64_t first = chain.RowStart(s), last = chain.RowStart(s + 1);
  const size_t base = static_cast<size_t>(m_rowStart[static_cast<size_t>(s)]);
  const size_t m = static_cast<size_t>(m_rowStart[static_cast<size_t>(s) + 1]) - base;
  const double scale = static_cast<double>(m);
  // Outcome j's scaled chance q_j = m p_j; staying, when it is one, comes last.
  std::vector<double> q(m);
  std::vector<int32_t> target(m);
  for (int64_t a = first; a < last; ++a) {
    const size_t j = static_cast<size_t>(a - first);
    q[j] = chain.Weight(a) * scale;
    target[j] = chain.Target(a);
  }
  if (static_cast<int64_t>(m) > last - first) {
    q[m - 1] = (1.0 - chain.LeaveProbability(s)) * scale;
    target[m - 1] = s;
  }
  // Vose: two stacks filled in outcome order; each step pairs the top small
  // column with the top large one. Whatever is left (rounding) is certain.
  std::vector<size_t> small, large;
  for (size_t j = 0; j < m; ++j) (q[j] < 1.0 ? small : large).push_back(j);
  Entry* row = &m_entries[base];
  for (size_t j = 0; j < m; ++j) row[j] = {1.0, target[j], target[j]};
  while (!small.empty() && !large.empty()) {
    const size_t l = small.back();
    small.pop_back();
    const size_t g = large.back();
    large.pop_back();
    row[l].value = q[l];
    row[l].alias = target[g];
    q[g] = (q[g] + q[l]) - 1.0;
    (q[g] < 1.0 ? small : large).push_back(g);
  }
}

int32_t ChainSampler::NextByCumulative(int32_t state, int64_t begin, int64_t end, double u) const {
  const Entry* first = &m_entries[static_cast<size_t>(begin)];
  const Entry* last = first + (end - begin);
  // The first running sum above u; a short row is read in order, a long one
  // halved, with the same answer.
  const Entry* hit = first;
  if (last - first <= 8) {
    while (hit != last && !(u < hit->value)) ++hit;
  } else {
    hit = std::upper_bound(first, last, u, [](double x, const Entry& e) { return x < e.value; });
  }
  return hit == last ? state : hit->target;
}

void ChainSampler::Path(uint64_t seed, uint64_t run, std::span<int32_t> path) const {
  if (path.empty()) return;
  path[0] = Start(Draw(seed, run, 0));
  for (size_t t = 1; t < path.size(); ++t) path[t] = Next(path[t - 1], Draw(seed, run, t));
}

void ChainSampler::Advance(uint64_t seed, uint64_t firstRun, uint64_t step,
                           std::span<int32_t> at) const {
  // In three passes over a handful of runs: the draws, then the rows' ends,
  // then the entries. Each pass's loads are independent of one another, so
  // the memory serves many at once instead of one run's chain of lookups.
  constexpr size_t kChunk = 256;
  DrawWords w[kChunk];
  size_t pick[kChunk];
  for (size_t done = 0; done < at.size(); done += kChunk) {
    const size_t n = std::min(kChunk, at.size() - done);
    int32_t* s = at.data() + done;
    DrawRuns(seed, firstRun + done, step, n, w);
    for (size_t j = 0; j < n; ++j) __builtin_prefetch(&m_rowStart[static_cast<size_t>(s[j])]);
    for (size_t j = 0; j < n; ++j) {
      const size_t i = static_cast<size_t>(s[j]);
      const int64_t begin = m_rowStart[i], end = m_rowStart[i + 1];
      if (begin == end) {
        pick[j] = SIZE_MAX;
        continue;
      }
      pick[j] = m_method == RowSampler::Alias
                    ? static_cast<size_t>(begin) +
                          MultiplyHigh(w[j].first, static_cast<uint64_t>(end - begin))
                    : static_cast<size_t>(begin);
      __builtin_prefetch(&m_entries[pick[j]]);
    }
    for (size_t j = 0; j < n; ++j) {
      if (pick[j] == SIZE_MAX) continue;
      if (m_method == RowSampler::Alias) {
        const double u = static_cast<double>(w[j].second >> 11) * 0x1p-53;
        const Entry& e = m_entries[pick[j]];
        s[j] = u < e.value ? e.target : e.alias;
      } else {
        s[j] = Next(s[j], w[j]);
      }
    }
  }
}

namespace {

// Runs from this many up are worth a thread of their own.
constexpr int64_t kRunsPerThread = 256;
// The positions of a block of steps are kept for counting: at most this many.
constexpr int64_t kBlockEntries = int64_t{1} << 21;

}  // namespace

bool SimulateCounts(const ChainSampler& sampler, const SimulationRequest& request,
                    const std::function<bool(int64_t, std::span<const uint32_t>)>& visit) {
  const int64_t runs = request.runs;
  const size_t r = static_cast<size_t>(runs);
  std::vector<uint32_t> counts(static_cast<size_t>(sampler.StateCount()), 0);
  std::vector<int32_t> at(r);
  for (size_t k = 0; k < r; ++k) {
    at[k] = sampler.Start(Draw(request.seed, k, 0));
    ++counts[static_cast<size_t>(at[k])];
  }
  if (!visit(0, counts)) return false;
  for (size_t k = 0; k < r; ++k) counts[static_cast<size_t>(at[k])] = 0;

  unsigned threads = request.threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(
      std::clamp<int64_t>(std::min<int64_t>(threads, runs / kRunsPerThread), 1, threads));
  const int64_t block = std::clamp<int64_t>(kBlockEntries / std::max<int64_t>(runs, 1), 1, 1024);
  std::vector<int32_t> positions(
      static_cast<size_t>(std::min(block, std::max<int64_t>(request.steps, 1))) * r);

  // Each thread moves its own slice of the runs through the block, step by
  // step across its runs, so that the lookups of different runs overlap.
  const auto advance = [&](size_t from, size_t to, int64_t firstStep, int64_t count) {
    const std::span<int32_t> mine(at.data() + from, to - from);
    for (int64_t b = 0; b < count; ++b) {
      sampler.Advance(request.seed, from, static_cast<uint64_t>(firstStep + b), mine);
      std::copy(mine.begin(), mine.end(), &positions[static_cast<size_t>(b) * r + from]);
    }
  };
  for (int64_t firstStep = 1; firstStep <= request.steps; firstStep += block) {
    const int64_t count = std::min(block, request.steps - firstStep + 1);
    if (threads == 1) {
      advance(0, r, firstStep, count);
    } else {
      std::vector<std::thread> helpers;
      for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(advance, r * t / threads, r * (t + 1) / threads, firstStep, count);
      advance(0, r / threads, firstStep, count);
      for (std::thread& h : helpers) h.join();
    }
    for (int64_t b = 0; b < count; ++b) {
      const int32_t* states = &positions[static_cast<size_t>(b) * r];
      for (size_t k = 0; k < r; ++k) ++counts[static_cast<size_t>(states[k])];
      if (!visit(firstStep + b, counts)) return false;
      for (size_t k = 0; k < r; ++k) counts[static_cast<size_t>(states[k])] = 0;
    }
  }
  return true;
}
