// Mean recurrence times, reversibility and entropy rates of closed classes,
// against a long-double reference that does not go through the stationary
// distribution for the recurrence times: the mean return time to i is
// 1 + sum_j P_ij h_j, with h the expected hitting times of i, each solved
// densely by Gaussian elimination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "chain_analysis.h"
#include "chain_builder.h"

namespace {

using Matrix = std::vector<std::vector<long double>>;

::testing::AssertionResult Near(double got, long double expected) {
  const long double e = expected;
  if (std::abs(static_cast<long double>(got) - e) <= 1e-9L * std::max(1.0L, std::abs(e)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", expected " << static_cast<double>(e);
}

// Solves a x = b by Gaussian elimination with partial pivoting.
std::vector<long double> Solve(Matrix a, std::vector<long double> b) {
  const size_t n = b.size();
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::abs(a[i][k]) > std::abs(a[pivot][k])) pivot = i;
    std::swap(a[k], a[pivot]);
    std::swap(b[k], b[pivot]);
    for (size_t i = k + 1; i < n; ++i) {
      const long double f = a[i][k] / a[k][k];
      for (size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
      b[i] -= f * b[k];
    }
  }
  std::vector<long double> x(n);
  for (size_t k = n; k-- > 0;) {
    long double s = b[k];
    for (size_t j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
    x[k] = s / a[k][k];
  }
  return x;
}

// A chain as the test knows it: a dense matrix (P_ii included) and the
// network that describes it. A network holds one arc per ordered pair: a
// second one is not added.
struct Chain {
  NetBuilder b;
  Matrix p;
  explicit Chain(int n)
      : p(static_cast<size_t>(n), std::vector<long double>(static_cast<size_t>(n), 0)) {
    b.States(n);
  }
  void Arc(int i, int j, double prob) {
    if (p[static_cast<size_t>(i)][static_cast<size_t>(j)] != 0) return;
    b.Arc(i, j, prob);
    p[static_cast<size_t>(i)][static_cast<size_t>(j)] += prob;
  }
  // What the arcs leave behind stays.
  void Close() {
    for (size_t i = 0; i < p.size(); ++i) {
      long double out = 0;
      for (size_t j = 0; j < p.size(); ++j)
        if (j != i) out += p[i][j];
      p[i][i] = 1 - out;
    }
  }
};

struct Reference {
  std::vector<int> recurrent;           // per state: 1 in a closed class
  std::vector<long double> recurrence;  // per recurrent state
  std::vector<long double> pi;          // 1 / recurrence
};

// Per state of a closed class (given as its states): the mean return time.
void ReturnTimes(const Matrix& p, const std::vector<int>& cls, Reference& r) {
  for (const int i : cls) {
    std::vector<int> others;
    for (const int j : cls)
      if (j != i) others.push_back(j);
    const size_t m = others.size();
    Matrix a(m, std::vector<long double>(m, 0));
    std::vector<long double> ones(m, 1);
    for (size_t x = 0; x < m; ++x)
      for (size_t y = 0; y < m; ++y)
        a[x][y] =
            (x == y ? 1 : 0) - p[static_cast<size_t>(others[x])][static_cast<size_t>(others[y])];
    const std::vector<long double> h = m ? Solve(a, ones) : std::vector<long double>();
    long double ret = 1;
    for (size_t x = 0; x < m; ++x)
      ret += p[static_cast<size_t>(i)][static_cast<size_t>(others[x])] * h[x];
    r.recurrence[static_cast<size_t>(i)] = ret;
    r.pi[static_cast<size_t>(i)] = 1 / ret;
  }
}

long double EntropyRate(const Matrix& p, const std::vector<long double>& pi,
                        const std::vector<int>& cls) {
  long double h = 0;
  for (const int i : cls)
    for (const int j : cls) {
      const long double q = p[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (q > 0) h -= pi[static_cast<size_t>(i)] * q * std::log(q);
    }
  return h;
}

long double LargestImbalance(const Matrix& p, const std::vector<long double>& pi,
                             const std::vector<int>& cls) {
  long double worst = 0;
  for (const int i : cls)
    for (const int j : cls) {
      const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
      worst = std::max(worst, std::abs(pi[a] * p[a][b] - pi[b] * p[b][a]));
    }
  return worst;
}

// Checks every new measure of the analysis of `c` against the reference, the
// closed classes being given by their states.
void Check(Chain& c, const std::vector<std::vector<int>>& closed) {
  const size_t n = c.p.size();
  Reference r{std::vector<int>(n, 0), std::vector<long double>(n, 0),
              std::vector<long double>(n, 0)};
  for (const std::vector<int>& cls : closed) {
    for (const int i : cls) r.recurrent[static_cast<size_t>(i)] = 1;
    ReturnTimes(c.p, cls, r);
  }
  const MarkovChain chain = ExtractChain(c.b.Net());
  const std::optional<ChainAnalysis> a = AnalyzeChain(chain);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->closedClasses.size(), closed.size());
  for (size_t s = 0; s < n; ++s) {
    if (!r.recurrent[s]) {
      EXPECT_FALSE(a->recurrence[s]) << "state " << s;
      continue;
    }
    ASSERT_TRUE(a->recurrence[s]) << "state " << s;
    EXPECT_TRUE(Near(*a->recurrence[s], r.recurrence[s])) << "state " << s;
  }
  ASSERT_EQ(a->closedMeasures.size(), closed.size());
  for (size_t k = 0; k < closed.size(); ++k) {
    const ChainClass& cls = a->classes[static_cast<size_t>(a->closedClasses[k])];
    ASSERT_EQ(cls.states, closed[k]);
    const ClosedClassMeasures& m = a->closedMeasures[k];
    EXPECT_TRUE(Near(m.entropyRate, EntropyRate(c.p, r.pi, closed[k]))) << "class " << k;
    const long double imbalance = LargestImbalance(c.p, r.pi, closed[k]);
    // Only decided where the reference is clearly on one side.
    if (imbalance < 1e-13L) {
      EXPECT_EQ(m.reversible, std::optional<bool>(true)) << "class " << k;
    } else if (imbalance > 1e-11L) {
      EXPECT_EQ(m.reversible, std::optional<bool>(false)) << "class " << k;
    }
  }
}

TEST(ClosedClassMeasures, TextbookChains) {
  // A birth-death chain: up 0.3, down 0.5, the rest stays. Reversible, with
  // pi_k proportional to 0.6^k.
  {
    Chain c(5);
    for (int k = 0; k < 4; ++k) {
      c.Arc(k, k + 1, 0.3);
      c.Arc(k + 1, k, 0.5);
    }
    c.Close();
    Check(c, {{0, 1, 2, 3, 4}});
    const std::optional<ChainAnalysis> a = AnalyzeChain(ExtractChain(c.b.Net()));
    long double z = 0;
    for (int k = 0; k < 5; ++k) z += std::pow(0.6L, k);
    for (int k = 0; k < 5; ++k)
      EXPECT_TRUE(Near(*a->recurrence[static_cast<size_t>(k)], z / std::pow(0.6L, k)));
    EXPECT_EQ(a->closedMeasures[0].reversible, std::optional<bool>(true));
  }
  // A 3-cycle with a lazy step: uniform pi, return in 3 steps on average,
  // ln 2 nats per step, and all flow goes one way round.
  {
    Chain c(3);
    for (int k = 0; k < 3; ++k) c.Arc(k, (k + 1) % 3, 0.5);
    c.Close();
    Check(c, {{0, 1, 2}});
    const std::optional<ChainAnalysis> a = AnalyzeChain(ExtractChain(c.b.Net()));
    EXPECT_TRUE(Near(*a->recurrence[1], 3.0L));
    EXPECT_TRUE(Near(a->closedMeasures[0].entropyRate, std::log(2.0L)));
    EXPECT_EQ(a->closedMeasures[0].reversible, std::optional<bool>(false));
  }
  // Periodic classes: a plain 3-cycle (entropy 0, not reversible) and a
  // 2-cycle (reversible), fed by a transient state that has no recurrence.
  {
    Chain c(6);
    c.Arc(0, 1, 0.5);
    c.Arc(0, 4, 0.25);
    for (int k = 1; k <= 3; ++k) c.Arc(k, k % 3 + 1, 1.0);
    c.Arc(4, 5, 1.0);
    c.Arc(5, 4, 1.0);
    c.Close();
    Check(c, {{1, 2, 3}, {4, 5}});
    const std::optional<ChainAnalysis> a = AnalyzeChain(ExtractChain(c.b.Net()));
    EXPECT_EQ(a->closedMeasures[0].entropyRate, 0.0);
    EXPECT_EQ(a->closedMeasures[0].reversible, std::optional<bool>(false));
    EXPECT_EQ(a->closedMeasures[1].reversible, std::optional<bool>(true));
    EXPECT_TRUE(Near(*a->recurrence[4], 2.0L));
  }
}

// Around the tolerance of detailed balance: a doubly stochastic chain keeps
// pi uniform while a cycle of size d is added one way round, so that each
// pair's net flow is 2d/3.
TEST(ClosedClassMeasures, DetailedBalanceIsJudgedAtItsTolerance) {
  const struct {
    double d;
    bool reversible;
  } cases[] = {{0.0, true}, {1e-14, true}, {1e-13, true}, {1e-11, false}, {1e-3, false}};
  for (const auto& k : cases) {
    Chain c(3);
    for (int i = 0; i < 3; ++i) {
      c.Arc(i, (i + 1) % 3, 0.25 + k.d);
      c.Arc(i, (i + 2) % 3, 0.25 - k.d);
    }
    c.Close();
    const std::optional<ChainAnalysis> a = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->closedMeasures[0].reversible, std::optional<bool>(k.reversible)) << k.d;
  }
}

// Random chains, some of them reversible by construction (symmetric weights
// on their pairs), some with transient states and several closed classes.
TEST(ClosedClassMeasures, RandomChainsAgreeWithTheDenseReference) {
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 60; ++round) {
    const int n = std::uniform_int_distribution<int>(2, 25)(rng);
    const bool symmetric = round % 3 == 0;
    Chain c(n);
    if (symmetric) {
      // P_ij = w_ij / (W_i + s_i) with w symmetric: pi_i is proportional to
      // W_i + s_i, and every pair is in balance.
      std::vector<std::vector<double>> w(static_cast<size_t>(n),
                                         std::vector<double>(static_cast<size_t>(n), 0));
      for (int i = 0; i < n; ++i) {
        w[static_cast<size_t>(i)][static_cast<size_t>((i + 1) % n)] =
            w[static_cast<size_t>((i + 1) % n)][static_cast<size_t>(i)] = 0.1 + unit(rng);
        for (int e = 0; e < 2; ++e) {
          const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
          if (j != i)
            w[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                w[static_cast<size_t>(j)][static_cast<size_t>(i)] = 0.1 + unit(rng);
        }
      }
      for (int i = 0; i < n; ++i) {
        const double total = std::accumulate(w[static_cast<size_t>(i)].begin(),
                                             w[static_cast<size_t>(i)].end(), 0.0) +
                             unit(rng);
        for (int j = 0; j < n; ++j)
          if (w[static_cast<size_t>(i)][static_cast<size_t>(j)] > 0)
            c.Arc(i, j, w[static_cast<size_t>(i)][static_cast<size_t>(j)] / total);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        const int arcs = std::uniform_int_distribution<int>(1, 4)(rng);
        std::vector<double> weight;
        std::vector<int> to;
        for (int e = 0; e < arcs; ++e) {
          const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
          if (j == i) continue;
          to.push_back(j);
          weight.push_back(0.05 + unit(rng));
        }
        const double sum = std::accumulate(weight.begin(), weight.end(), 0.0);
        const double scale = (unit(rng) < 0.3 ? 1.0 : unit(rng)) / sum;
        for (size_t e = 0; e < to.size(); ++e) c.Arc(i, to[e], weight[e] * scale);
      }
    }
    c.Close();
    // The closed classes, from the transitive closure.
    std::vector<std::vector<int>> reach(static_cast<size_t>(n),
                                        std::vector<int>(static_cast<size_t>(n), 0));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        reach[static_cast<size_t>(i)][static_cast<size_t>(j)] =
            i == j || c.p[static_cast<size_t>(i)][static_cast<size_t>(j)] > 0;
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (reach[static_cast<size_t>(i)][static_cast<size_t>(k)] &&
              reach[static_cast<size_t>(k)][static_cast<size_t>(j)])
            reach[static_cast<size_t>(i)][static_cast<size_t>(j)] = 1;
    std::vector<std::vector<int>> closed;
    std::vector<int> seen(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      if (seen[static_cast<size_t>(i)]) continue;
      std::vector<int> cls;
      bool isClosed = true;
      for (int j = 0; j < n; ++j) {
        const bool both = reach[static_cast<size_t>(i)][static_cast<size_t>(j)] &&
                          reach[static_cast<size_t>(j)][static_cast<size_t>(i)];
        if (both) {
          cls.push_back(j);
          seen[static_cast<size_t>(j)] = 1;
        } else if (reach[static_cast<size_t>(i)][static_cast<size_t>(j)]) {
          isClosed = false;
        }
      }
      if (isClosed) closed.push_back(cls);
    }
    SCOPED_TRACE(round);
    Check(c, closed);
    if (symmetric) {
      const std::optional<ChainAnalysis> a = AnalyzeChain(ExtractChain(c.b.Net()));
      for (const ClosedClassMeasures& m : a->closedMeasures)
        EXPECT_EQ(m.reversible, std::optional<bool>(true));
    }
  }
}

}  // namespace
