#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "markov_chain.h"

// Random paths of a chain, the same bits on every machine and for every
// number of threads: every draw comes from Philox4x32-10, a counter-based
// generator, keyed by the seed and counted by (run, step), so that the draw
// of one step of one run depends on nothing else. No state is carried from
// one draw to the next; runs can be made in any order and on any thread.

// Philox4x32-10, the counter-based generator of ten rounds: the 128-bit block of
// `counter` under `key`, as four 32-bit words.
std::array<uint32_t, 4> Philox4x32(std::array<uint32_t, 4> counter, std::array<uint32_t, 2> key);

// The two 64-bit words a draw reads: the block of counter (step low, step
// high, run low, run high) under key (seed low, seed high); the first word is
// (x1 << 32) | x0, the second (x3 << 32) | x2.
struct DrawWords {
  uint64_t first;
  uint64_t second;
};
DrawWords Draw(uint64_t seed, uint64_t run, uint64_t step);
// The draws of runs firstRun .. firstRun + count - 1 at one step, the same
// words as Draw() gives, made many at a time.
void DrawRuns(uint64_t seed, uint64_t firstRun, uint64_t step, size_t count, DrawWords* out);
// Every version of DrawRuns() this machine can run (plain, and by vector
// width), for the tests that hold each to Draw()'s words.
using DrawRunsFunction = void (*)(uint64_t seed, uint64_t firstRun, uint64_t step, size_t count,
                                  DrawWords* out);
std::vector<DrawRunsFunction> DrawRunsVersions();

// How one row is sampled; both follow a documented rule, so a path is fixed
// by the seed, the chain and the method.
enum class RowSampler : uint8_t {
  // Walker's alias table, built by Vose's method: column j = floor(m * first
  // / 2^64) of the row's m outcomes; u = (second >> 11) * 2^-53; the outcome
  // is column j when u < its threshold, else its alias.
  Alias,
  // u = (second >> 11) * 2^-53; the first arc, in the chain's arc order,
  // whose running sum exceeds u; the state stays when none does.
  Cumulative,
};

// The tables that sample every row of a chain, and the starting draw. A
// row's outcomes are its counted arcs in order and, when they leave a
// remainder (LeaveProbability below 1), staying. Built once; read by any
// number of threads.
class ChainSampler {
 public:
  // `chain` must be valid (no invalid rows) and have at least one state.
  ChainSampler(const MarkovChain& chain, RowSampler method);

  int32_t StateCount() const { return m_states; }
  RowSampler Method() const { return m_method; }

  // The state a run starts in: with initial states, one of them, evenly, in
  // state order; with none, any state, evenly: floor(k * first / 2^64) of the
  // k candidates.
  int32_t Start(const DrawWords& w) const {
    const size_t k = m_start.size();
    return m_start[static_cast<size_t>(MultiplyHigh(w.first, k))];
  }
  // The state after one step from `state`.
  int32_t Next(int32_t state, const DrawWords& w) const {
    const size_t i = static_cast<size_t>(state);
    const int64_t begin = m_rowStart[i];
    const int64_t end = m_rowStart[i + 1];
    if (begin == end) return state;
    const double u = static_cast<double>(w.second >> 11) * 0x1p-53;
    if (m_method == RowSampler::Alias) {
      const uint64_t m = static_cast<uint64_t>(end - begin);
      const Entry& e = m_entries[static_cast<size_t>(begin) + MultiplyHigh(w.first, m)];
      return u < e.value ? e.target : e.alias;
    }
    return NextByCumulative(state, begin, end, u);
  }
  // The whole path of one run: path[t] is the state after t steps.
  void Path(uint64_t seed, uint64_t run, std::span<int32_t> path) const;
  // One step of runs firstRun, firstRun + 1, ...: at[k] is run firstRun + k's
  // state, replaced by the next. The same as Next() run by run, with the
  // lookups of many runs in flight at once.
  void Advance(uint64_t seed, uint64_t firstRun, uint64_t step, std::span<int32_t> at) const;

 private:
  // value: the alias threshold, or the running sum of the cumulative search
  // (+infinity on the last arc of a row that never stays).
  struct Entry {
    double value;
    int32_t target;
    int32_t alias;
  };

  static uint64_t MultiplyHigh(uint64_t a, uint64_t b) {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
  }
  int32_t NextByCumulative(int32_t state, int64_t begin, int64_t end, double u) const;
  void BuildAlias(const MarkovChain& chain, int32_t state);

  int32_t m_states = 0;
  RowSampler m_method;
  std::vector<int32_t> m_start;
  std::vector<int64_t> m_rowStart;
  std::vector<Entry> m_entries;
};

// The sampler the command line uses: the one the benchmark found faster.
constexpr RowSampler kDefaultRowSampler = RowSampler::Alias;

struct SimulationRequest {
  uint64_t seed = 0;
  int64_t runs = 1;
  int64_t steps = 0;
  // 0: as many as the machine has, fewer for few runs. The results do not
  // depend on it.
  unsigned threads = 0;
};

// Runs `request.runs` paths side by side and hands over, for every step 0..N
// in order, how many runs are in each state (by state). `visit` returns
// false to stop; the function then returns false.
bool SimulateCounts(
    const ChainSampler& sampler, const SimulationRequest& request,
    const std::function<bool(int64_t step, std::span<const uint32_t> counts)>& visit);
