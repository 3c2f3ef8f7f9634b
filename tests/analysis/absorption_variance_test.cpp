// The variance of the number of steps to absorption, against the fundamental
// matrix formed densely in long double: with N = (I - Q)^-1 and t = N 1,
// Var = (2N - I) t - t^2.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "chain_analysis.h"
#include "dense_reference.h"

namespace {

using dense::Chain;
using dense::Matrix;
using dense::Vector;

// The reference's own rounding, about 1e-19 t^2, is what the absolute part
// allows for: a variance of 0 comes out of it as 1e-17 or so.
::testing::AssertionResult Near(double got, long double expected, long double absolute = 0) {
  if (std::abs(static_cast<long double>(got) - expected) <= 1e-9L * std::abs(expected) + absolute)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << got << ", expected " << static_cast<double>(expected);
}

// Per state: the variance (0 in a closed class), from the reference. The
// transient states are those listed.
Vector ReferenceVariance(const Chain& c, const std::vector<int>& transient) {
  const size_t m = transient.size();
  Matrix a = dense::Block(c.p, transient, transient);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < m; ++j) a[i][j] = (i == j ? 1 : 0) - a[i][j];
  const Matrix n = dense::Inverse(a);
  const Vector t = dense::Multiply(n, Vector(m, 1));
  const Vector nt = dense::Multiply(n, t);
  Vector v(c.Size(), 0);
  for (size_t i = 0; i < m; ++i)
    v[static_cast<size_t>(transient[i])] = 2 * nt[i] - t[i] - t[i] * t[i];
  return v;
}

std::optional<ChainAnalysis> Analyze(Chain& c) {
  return AnalyzeChain(ExtractChain(c.b.Net()));
}

// The symmetric gambler's ruin on 0..n has, from k, Var T = k (n - k)
// (k^2 + (n - k)^2 - 2) / 3; a biased one and a lazy one are held to the
// dense reference. From k = 1 of n = 2 the walk ends in one step surely.
TEST(AbsorptionVariance, GamblersRuin) {
  const struct {
    int n;
    double up;
    double stay;
  } cases[] = {{2, 0.5, 0.0}, {10, 0.5, 0.0}, {60, 0.5, 0.0}, {20, 0.3, 0.0}, {15, 0.45, 0.2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.n);
    Chain c(k.n + 1);
    const double move = 1.0 - k.stay;
    for (int s = 1; s < k.n; ++s) {
      c.Arc(s, s + 1, k.up * move);
      c.Arc(s, s - 1, (1.0 - k.up) * move);
    }
    c.Close();
    std::vector<int> transient;
    for (int s = 1; s < k.n; ++s) transient.push_back(s);
    const Vector reference = ReferenceVariance(c, transient);
    const std::optional<ChainAnalysis> a = Analyze(c);
    ASSERT_TRUE(a);
    for (int s = 0; s <= k.n; ++s) {
      const size_t i = static_cast<size_t>(s);
      if (s == 0 || s == k.n) {
        EXPECT_EQ(a->absorptionVariance[i], 0.0);
        continue;
      }
      EXPECT_TRUE(Near(a->absorptionVariance[i], reference[i])) << "state " << s;
      if (k.up == 0.5 && k.stay == 0.0) {
        const long double j = s, rest = k.n - s;
        EXPECT_TRUE(Near(a->absorptionVariance[i], j * rest * (j * j + rest * rest - 2) / 3))
            << "state " << s;
      }
    }
  }
}

// Steps that are the same on every path have variance 0 exactly, also
// where branches meet again; a state that may stay, or whose branches
// differ in length, does not.
TEST(AbsorptionVariance, CertainStepsHaveNoVariance) {
  // 0 -> 1 -> 2 -> 5 (absorbing); 3 -> {1, 4}, both 2 steps from the
  // end; 6 -> {5, 1} takes 1 or 3 steps; 7 stays with 1/2.
  Chain c(8);
  c.Arc(0, 1, 1.0);
  c.Arc(1, 2, 1.0);
  c.Arc(2, 5, 1.0);
  c.Arc(3, 1, 0.5);
  c.Arc(3, 4, 0.5);
  c.Arc(4, 2, 1.0);
  c.Arc(6, 5, 0.5);
  c.Arc(6, 1, 0.5);
  c.Arc(7, 0, 0.5);  // and stays with 0.5
  c.Close();
  const Vector reference = ReferenceVariance(c, {0, 1, 2, 3, 4, 6, 7});
  const std::optional<ChainAnalysis> a = Analyze(c);
  ASSERT_TRUE(a);
  for (const int s : {0, 1, 2, 3, 4, 5})
    EXPECT_EQ(a->absorptionVariance[static_cast<size_t>(s)], 0.0) << s;
  EXPECT_TRUE(Near(a->absorptionVariance[6], reference[6]));
  EXPECT_TRUE(Near(a->absorptionVariance[7], reference[7]));
  EXPECT_TRUE(Near(a->absorptionVariance[6], 1.0L));  // 1 or 3 steps
}

// Nearly certain steps: a path of 100 states each staying with probability
// q. From 100 - m states before the end the variance is m q / (1 - q)^2,
// tiny beside t^2 = m^2 / (1 - q)^2 (1e-10 of it with q = 1e-8, where
// (2N - I) t - t^2 in doubles keeps no digit), and still had to the full
// accuracy: the stays enter it without a subtraction.
TEST(AbsorptionVariance, SmallVarianceBesideLargeMean) {
  for (const double q : {1e-3, 1e-6, 1e-8}) {
    SCOPED_TRACE(q);
    Chain c(101);
    for (int s = 0; s < 100; ++s) c.Arc(s, s + 1, 1.0 - q);
    c.Close();
    const std::optional<ChainAnalysis> a = Analyze(c);
    ASSERT_TRUE(a);
    const long double p = 1.0L - static_cast<long double>(1.0 - q);  // q as the chain holds it
    for (const int s : {0, 50, 99}) {
      const long double steps = 100 - s;
      EXPECT_TRUE(
          Near(a->absorptionVariance[static_cast<size_t>(s)], steps * p / ((1 - p) * (1 - p))))
          << "state " << s;
    }
  }
}

// Random chains: transient states 0..m-1, each leading on to the next (the
// last to an absorbing state) and elsewhere at random, some staying, beside
// one to three absorbing states and a closed pair.
TEST(AbsorptionVariance, RandomChainsAgreeWithTheDenseReference) {
  std::mt19937 rng(18122026);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int m = std::uniform_int_distribution<int>(1, 40)(rng);
    const int absorbing = std::uniform_int_distribution<int>(1, 3)(rng);
    const int n = m + absorbing + 2;
    Chain c(n);
    for (int i = 0; i < m; ++i) {
      std::vector<int> to{i + 1 < m ? i + 1 : m};
      const int extra = std::uniform_int_distribution<int>(0, 3)(rng);
      for (int e = 0; e < extra; ++e)
        to.push_back(std::uniform_int_distribution<int>(0, n - 1)(rng));
      std::vector<double> weight;
      double sum = 0;
      for (size_t e = 0; e < to.size(); ++e) {
        weight.push_back(0.05 + unit(rng));
        sum += weight.back();
      }
      const double scale = (unit(rng) < 0.5 ? 1.0 : 0.2 + 0.8 * unit(rng)) / sum;
      for (size_t e = 0; e < to.size(); ++e)
        if (to[e] != i) c.Arc(i, to[e], weight[e] * scale);
    }
    c.Arc(n - 2, n - 1, 0.5);
    c.Arc(n - 1, n - 2, 0.25);
    c.Close();
    std::vector<int> transient;
    for (int i = 0; i < m; ++i) transient.push_back(i);
    const Vector reference = ReferenceVariance(c, transient);
    const std::optional<ChainAnalysis> a = Analyze(c);
    ASSERT_TRUE(a);
    for (int s = 0; s < n; ++s)
      EXPECT_TRUE(Near(a->absorptionVariance[static_cast<size_t>(s)],
                       reference[static_cast<size_t>(s)], 1e-12L))
          << "state " << s;
  }
}

}  // namespace
