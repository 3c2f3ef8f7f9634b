#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chain_builder.h"
#include "chain_fit.h"
#include "chain_simulation.h"
#include "markov_chain.h"

namespace {

// Quantiles from an independent implementation (Python's
// statistics.NormalDist().inv_cdf).
TEST(NormalQuantile, MatchesAnIndependentImplementation) {
  const struct {
    double p, z;
  } cases[] = {
      {0.975, 1.9599639845400536}, {0.995, 2.5758293035489},    {0.75, 0.6744897501960817},
      {0.9, 1.2815515655446008},   {1e-10, -6.361340902404056}, {0.5, 0.0},
      {0.6, 0.2533471031357998},   {0.02, -2.0537489106318225}, {0.999999, 4.753424308817089},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(NormalQuantile(c.p), c.z, 1e-15 * std::fabs(c.z) + 1e-300) << c.p;
}

const FittedTransition* Find(const FittedRow& row, int32_t to) {
  for (const FittedTransition& t : row.transitions)
    if (t.to == to) return &t;
  return nullptr;
}

// Counts over row totals, by hand: from 0: to 0 twice, to 1 once; from 1: to
// 2 three times; state 2 is only ever last. One sequence begins in 0, two in 1.
TEST(FitChain, CountsOverRowTotals) {
  const std::vector<std::vector<int32_t>> sequences = {{0, 0, 0, 1, 2}, {1, 2}, {1, 2}};
  FitOptions options;
  options.confidence = 0.95;
  const FittedChain fit = FitChain(3, sequences, options);
  EXPECT_EQ(fit.transitionsSeen, 6);
  EXPECT_EQ(fit.rows[0].total, 3);
  EXPECT_EQ(fit.rows[1].total, 3);
  EXPECT_EQ(fit.rows[2].total, 0);
  EXPECT_EQ(fit.unleft, std::vector<int32_t>{2});
  EXPECT_EQ(fit.starts, (std::vector<int64_t>{1, 2, 0}));
  EXPECT_EQ(fit.initial, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(fit.rows[0].transitions.size(), 2u);  // only what was seen
  const FittedTransition* stay = Find(fit.rows[0], 0);
  ASSERT_TRUE(stay);
  EXPECT_EQ(stay->count, 2);
  EXPECT_DOUBLE_EQ(stay->estimate, 2.0 / 3);
  EXPECT_DOUBLE_EQ(stay->standardError, std::sqrt(2.0 / 3 * (1.0 / 3) / 3));
  EXPECT_DOUBLE_EQ(stay->low, 2.0 / 3 - 1.959963984540054 * stay->standardError);
  EXPECT_EQ(stay->high, 1.0);  // clamped
  const FittedTransition* sure = Find(fit.rows[1], 2);
  ASSERT_TRUE(sure);
  EXPECT_EQ(sure->estimate, 1.0);
  EXPECT_EQ(sure->standardError, 0.0);
  EXPECT_EQ(sure->low, 1.0);
  EXPECT_TRUE(fit.rows[2].transitions.empty());

  // Ties for the most starts make several initial states; none when asked.
  const FittedChain tie = FitChain(3, {{0, 1}, {1, 2}}, options);
  EXPECT_EQ(tie.initial, (std::vector<bool>{true, true, false}));
  options.initial = false;
  EXPECT_EQ(FitChain(3, sequences, options).initial, (std::vector<bool>(3, false)));
}

// Laplace smoothing: (n_ij + A) / (n_i + A S) over every state seen, for the
// rows that have observations; the error sqrt(n_i p (1 - p)) / (n_i + A S).
TEST(FitChain, SmoothingAddsThePseudoCountOverTheStatesSeen) {
  FitOptions options;
  options.smoothing = 0.5;
  const FittedChain fit = FitChain(3, {{0, 0, 0, 1, 2}, {1, 2}, {1, 2}}, options);
  ASSERT_EQ(fit.rows[0].transitions.size(), 3u);
  const double denominator = 3 + 0.5 * 3;
  const double expected[] = {2.5 / denominator, 1.5 / denominator, 0.5 / denominator};
  for (int32_t j = 0; j < 3; ++j) {
    const FittedTransition* t = Find(fit.rows[0], j);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->estimate, expected[j]) << j;
    EXPECT_DOUBLE_EQ(t->standardError, std::sqrt(3 * expected[j] * (1 - expected[j])) / denominator)
        << j;
  }
  // A state never left keeps its probability in place, smoothed or not.
  EXPECT_TRUE(fit.rows[2].transitions.empty());
  EXPECT_EQ(fit.unleft, std::vector<int32_t>{2});
}

// 10^5 simulated steps of a known 10-state chain, fitted again: over a fixed
// list of seeds, the intervals cover the true probabilities at about the
// level asked for.
TEST(FitChain, IntervalsCoverTheTruthAtTheNominalRate) {
  // Each state stays, moves to the next two, and to one further away.
  NetBuilder b;
  b.Node(NODE_INITIAL);
  b.States(9);
  std::vector<std::vector<double>> truth(10, std::vector<double>(10, 0.0));
  for (int i = 0; i < 10; ++i) {
    const double a = 0.2 + 0.03 * i, c = 0.15, d = 0.1 + 0.02 * (i % 3);
    const int j1 = (i + 1) % 10, j2 = (i + 2) % 10, j3 = (i + 5) % 10;
    b.Arc(i, j1, a);
    b.Arc(i, j2, c);
    b.Arc(i, j3, d);
    truth[i][j1] = a;
    truth[i][j2] = c;
    truth[i][j3] = d;
    truth[i][i] = 1 - a - c - d;
  }
  const MarkovChain chain = ExtractChain(b.Net());
  const ChainSampler sampler(chain, RowSampler::Alias);
  for (const double level : {0.95, 0.8}) {
    int64_t intervals = 0, covered = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      std::vector<std::vector<int32_t>> sequence(1, std::vector<int32_t>(100001));
      sampler.Path(seed, 0, sequence[0]);
      FitOptions options;
      options.confidence = level;
      const FittedChain fit = FitChain(10, sequence, options);
      for (int32_t i = 0; i < 10; ++i)
        for (int32_t j = 0; j < 10; ++j) {
          if (truth[i][j] == 0) continue;
          ++intervals;
          const FittedTransition* t = Find(fit.rows[static_cast<size_t>(i)], j);
          const double p = truth[i][j];
          if (t && t->low <= p && p <= t->high) ++covered;
        }
    }
    // 2400 intervals: the rate's standard deviation is under 0.01 (0.0045
    // at 0.95); quantiles of the wrong level miss by 0.05 and more.
    const double rate = static_cast<double>(covered) / static_cast<double>(intervals);
    EXPECT_NEAR(rate, level, 0.02) << "level " << level;
  }
}

}  // namespace
