#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chain_builder.h"
#include "chain_simulation.h"
#include "markov_chain.h"

namespace {

// Published answers of Philox4x32-10 (counter, key -> block).
TEST(Philox, KnownAnswers) {
  struct Case {
    std::array<uint32_t, 4> counter;
    std::array<uint32_t, 2> key;
    std::array<uint32_t, 4> block;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
      {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
       {0xffffffff, 0xffffffff},
       {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
      {{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344},
       {0xa4093822, 0x299f31d0},
       {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Philox4x32(c.counter, c.key), c.block);
  // The words of a draw are the block's, counted by step and run, keyed by the seed.
  const DrawWords w = Draw(0x299f31d0a4093822ull, 0x037073441319'8a2eull, 0x85a308d3243f6a88ull);
  EXPECT_EQ(w.first, 0x94fdccebd16cfe09ull);
  EXPECT_EQ(w.second, 0x24126ea15001e420ull);
}

// Every vector version of the generator that this machine runs gives the
// words of the plain one, for any number of runs from any first run.
TEST(Philox, EveryVersionGivesTheSameWords) {
  const std::vector<DrawRunsFunction> versions = DrawRunsVersions();
  EXPECT_GE(versions.size(), 1u);
  for (size_t v = 0; v < versions.size(); ++v) {
    for (const size_t count : {1u, 63u, 64u, 200u}) {
      std::vector<DrawWords> words(count);
      const uint64_t firstRun = 0xfffffff0ull + v;  // across a 32-bit carry
      versions[v](0x123456789abcdefull, firstRun, 77, count, words.data());
      for (size_t k = 0; k < count; ++k) {
        const DrawWords w = Draw(0x123456789abcdefull, firstRun + k, 77);
        EXPECT_EQ(words[k].first, w.first) << "version " << v << ", run " << k;
        EXPECT_EQ(words[k].second, w.second) << "version " << v << ", run " << k;
      }
    }
  }
}

// A chain as the test sees it: rows of (target, probability), what a row
// leaves stays, and the initial states.
struct ChainCase {
  const char* name;
  int states;
  std::vector<std::tuple<int, int, double>> arcs;
  std::vector<int> initial;
};

MarkovChain Build(const ChainCase& c) {
  NetBuilder b;
  for (int i = 0; i < c.states; ++i) {
    bool initial = false;
    for (const int k : c.initial) initial = initial || k == i;
    b.Node(initial ? NODE_INITIAL : NODE_STATE, "S" + std::to_string(i));
  }
  for (const auto& [from, to, p] : c.arcs) b.Arc(from, to, p);
  return ExtractChain(b.Net());
}

// The exact distribution after each step, from the test's own dense matrix
// in long double: a run starts in one of the initial states evenly, or
// anywhere evenly without one.
std::vector<std::vector<long double>> Exact(const ChainCase& c, int steps) {
  const size_t n = static_cast<size_t>(c.states);
  std::vector<std::vector<long double>> p(n, std::vector<long double>(n, 0.0L));
  for (size_t i = 0; i < n; ++i) p[i][i] = 1.0L;
  for (const auto& [from, to, w] : c.arcs) {
    p[static_cast<size_t>(from)][static_cast<size_t>(to)] += w;
    p[static_cast<size_t>(from)][static_cast<size_t>(from)] -= w;
  }
  // A row that adds up to 1 but for rounding never stays.
  for (size_t i = 0; i < n; ++i)
    if (std::fabs(p[i][i]) < 1e-9L) {
      long double sum = 0;
      for (size_t j = 0; j < n; ++j)
        if (j != i) sum += p[i][j];
      for (size_t j = 0; j < n; ++j)
        if (j != i) p[i][j] /= sum;
      p[i][i] = 0;
    }
  std::vector<long double> x(n, 0.0L);
  if (c.initial.empty())
    for (auto& v : x) v = 1.0L / n;
  else
    for (const int k : c.initial) x[static_cast<size_t>(k)] = 1.0L / c.initial.size();
  std::vector<std::vector<long double>> out{x};
  for (int t = 0; t < steps; ++t) {
    std::vector<long double> y(n, 0.0L);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) y[j] += x[i] * p[i][j];
    x = y;
    out.push_back(x);
  }
  return out;
}

std::vector<ChainCase> Cases() {
  std::vector<ChainCase> cases = {
      {"two states that stay", 2, {{0, 1, 0.3}, {1, 0, 0.6}}, {0}},
      {"a cycle of three", 3, {{0, 1, 1.0}, {1, 2, 1.0}, {2, 0, 1.0}}, {0}},
      {"absorbing ends", 4, {{0, 1, 0.5}, {0, 2, 0.25}, {1, 3, 0.9}, {1, 0, 1e-3}}, {0}},
      // 0.1 + 0.2 + 0.7 misses 1 by rounding: the row never stays.
      {"a row that adds up to 1 but for rounding",
       4,
       {{0, 1, 0.1}, {0, 2, 0.2}, {0, 3, 0.7}, {1, 0, 1.0}, {2, 0, 1.0}, {3, 0, 1.0}},
       {0}},
      {"two initial states", 3, {{0, 2, 0.5}, {1, 2, 0.9}, {2, 0, 0.2}, {2, 1, 0.2}}, {0, 1}},
      {"no initial state", 3, {{0, 1, 0.4}, {1, 2, 0.4}, {2, 0, 0.4}}, {}},
  };
  // A long row with small and large chances, read by halving.
  ChainCase wide{"a row of twelve arcs", 13, {}, {0}};
  double left = 1.0;
  for (int j = 1; j <= 12; ++j) {
    const double p = j == 12 ? left * 0.5 : 0.01 * j;
    wide.arcs.emplace_back(0, j, p);
    left -= p;
    wide.arcs.emplace_back(j, 0, 0.5 + 0.03 * j);
  }
  cases.push_back(wide);
  return cases;
}

// Every state after every step within 5 standard errors of the exact
// probability, for both ways of sampling a row; a probability of 0 or 1 is
// met exactly.
TEST(Simulation, FrequenciesMatchTheExactProbabilities) {
  constexpr int kSteps = 12;
  constexpr int64_t kRuns = 20000;
  for (const ChainCase& c : Cases()) {
    const MarkovChain chain = Build(c);
    ASSERT_TRUE(chain.IsValid()) << c.name;
    const auto exact = Exact(c, kSteps);
    for (const RowSampler method : {RowSampler::Alias, RowSampler::Cumulative}) {
      const ChainSampler sampler(chain, method);
      SimulationRequest request;
      request.seed = 20261218;
      request.runs = kRuns;
      request.steps = kSteps;
      int64_t seen = 0;
      SimulateCounts(sampler, request, [&](int64_t step, std::span<const uint32_t> counts) {
        ++seen;
        for (size_t i = 0; i < counts.size(); ++i) {
          const double p = static_cast<double>(exact[static_cast<size_t>(step)][i]);
          const double f = static_cast<double>(counts[i]) / kRuns;
          const double se = std::sqrt(p * (1 - p) / kRuns);
          EXPECT_LE(std::fabs(f - p), 5 * se + 1e-15)
              << c.name << ", " << (method == RowSampler::Alias ? "alias" : "cumulative")
              << ", step " << step << ", state " << i;
        }
        return true;
      });
      EXPECT_EQ(seen, kSteps + 1);
    }
  }
}

// The runs made side by side on any number of threads are the paths made one
// at a time; another seed makes other paths.
TEST(Simulation, CountsAreThePathsForAnyThreadCount) {
  const ChainCase c = Cases().back();
  const MarkovChain chain = Build(c);
  constexpr int64_t kRuns = 3000;
  constexpr int64_t kSteps = 40;
  for (const RowSampler method : {RowSampler::Alias, RowSampler::Cumulative}) {
    const ChainSampler sampler(chain, method);
    // The counts from whole paths, one run after the other.
    std::vector<std::vector<uint32_t>> expected(kSteps + 1, std::vector<uint32_t>(13, 0));
    std::vector<int32_t> path(kSteps + 1);
    for (int64_t run = 0; run < kRuns; ++run) {
      sampler.Path(99, static_cast<uint64_t>(run), path);
      for (int64_t t = 0; t <= kSteps; ++t) ++expected[t][static_cast<size_t>(path[t])];
    }
    for (const unsigned threads : {1u, 2u, 3u, 7u}) {
      SimulationRequest request;
      request.seed = 99;
      request.runs = kRuns;
      request.steps = kSteps;
      request.threads = threads;
      std::vector<std::vector<uint32_t>> got;
      SimulateCounts(sampler, request, [&](int64_t, std::span<const uint32_t> counts) {
        got.emplace_back(counts.begin(), counts.end());
        return true;
      });
      EXPECT_EQ(got, expected) << threads << " threads";
    }
    SimulationRequest other;
    other.seed = 100;
    other.runs = kRuns;
    other.steps = kSteps;
    std::vector<std::vector<uint32_t>> got;
    SimulateCounts(sampler, other, [&](int64_t, std::span<const uint32_t> counts) {
      got.emplace_back(counts.begin(), counts.end());
      return true;
    });
    EXPECT_NE(got, expected);
  }
}

// The draws follow the rules as written, worked out here by hand for a state
// that leaves for B with 0.3 and stays with 0.7. Alias: q = (0.6, 1.4); the
// column of B has threshold 0.6 and staying as alias, staying's column is
// certain. Cumulative: B when u < 0.3. Starting: state A is the one initial.
TEST(Simulation, DrawsFollowTheWrittenRules) {
  NetBuilder b;
  b.Node(NODE_INITIAL, "A");
  b.Node(NODE_STATE, "B");
  b.Arc(0, 1, 0.3);
  const MarkovChain chain = ExtractChain(b.Net());
  const ChainSampler alias(chain, RowSampler::Alias);
  const ChainSampler cumulative(chain, RowSampler::Cumulative);
  int movedAlias = 0, movedCumulative = 0;
  for (uint64_t step = 1; step <= 2000; ++step) {
    const DrawWords w = Draw(5, 3, step);
    const double u = static_cast<double>(w.second >> 11) * 0x1p-53;
    const bool firstColumn = w.first < (uint64_t{1} << 63);
    const int32_t byAlias = firstColumn && u < 0.6 ? 1 : 0;
    const int32_t byCumulative = u < 0.3 ? 1 : 0;
    EXPECT_EQ(alias.Next(0, w), byAlias) << step;
    EXPECT_EQ(cumulative.Next(0, w), byCumulative) << step;
    movedAlias += byAlias;
    movedCumulative += byCumulative;
    EXPECT_EQ(alias.Next(1, w), 1);  // B has no arcs
    EXPECT_EQ(alias.Start(w), 0);
  }
  // Both rules move about 30% of the time.
  EXPECT_NEAR(movedAlias / 2000.0, 0.3, 0.05);
  EXPECT_NEAR(movedCumulative / 2000.0, 0.3, 0.05);
  // Without an initial state a run starts anywhere: floor(k * first / 2^64).
  NetBuilder three;
  three.States(3);
  const ChainSampler spread(ExtractChain(three.Net()), RowSampler::Alias);
  for (uint64_t run = 0; run < 100; ++run) {
    const DrawWords w = Draw(5, run, 0);
    EXPECT_EQ(spread.Start(w),
              static_cast<int32_t>((static_cast<unsigned __int128>(w.first) * 3) >> 64));
  }
}

}  // namespace
