// The Kemeny constant, the mean first-passage matrix and the second
// eigenvalue modulus of closed classes, against long-double references that
// take other roads: K = trace(Z) - 1 with Z = (I - P + 1 pi^T)^-1, each
// column of passage times from its own system by Gauss-Jordan, and the
// eigenvalues of D^1/2 P D^-1/2 by cyclic Jacobi rotations or in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "chain_analysis.h"
#include "dense_reference.h"

namespace {

using dense::Chain;
using dense::Matrix;
using dense::Vector;
using Missing = ClosedClassMeasures::Missing;

::testing::AssertionResult Near(double got, long double expected, long double relative = 1e-9L) {
  if (std::abs(static_cast<long double>(got) - expected) <= relative * std::abs(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << got << ", expected " << static_cast<double>(expected);
}

long double Kemeny(const Matrix& p, const std::vector<int>& cls) {
  const size_t m = cls.size();
  const Vector pi = dense::Stationary(p, cls);
  Matrix a = dense::Block(p, cls, cls);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < m; ++j) a[i][j] = (i == j ? 1 : 0) - a[i][j] + pi[j];
  const Matrix z = dense::Inverse(a);
  long double trace = 0;
  for (size_t i = 0; i < m; ++i) trace += z[i][i];
  return trace - 1;
}

// m[i][j]: expected steps from the i-th state of the class to the j-th, the
// diagonal 1 / pi_j.
Matrix Passage(const Matrix& p, const std::vector<int>& cls) {
  const size_t m = cls.size();
  const Vector pi = dense::Stationary(p, cls);
  Matrix out(m, Vector(m, 0));
  for (size_t j = 0; j < m; ++j) {
    std::vector<int> others;
    for (size_t i = 0; i < m; ++i)
      if (i != j) others.push_back(cls[i]);
    Matrix a = dense::Block(p, others, others);
    for (size_t x = 0; x < others.size(); ++x)
      for (size_t y = 0; y < others.size(); ++y) a[x][y] = (x == y ? 1 : 0) - a[x][y];
    const Vector h = dense::Multiply(dense::Inverse(a), Vector(others.size(), 1));
    for (size_t i = 0, k = 0; i < m; ++i) out[i][j] = i == j ? 1 / pi[j] : h[k++];
  }
  return out;
}

// The eigenvalues of a symmetric matrix by cyclic Jacobi rotations.
Vector JacobiEigenvalues(Matrix a) {
  const size_t n = a.size();
  for (int sweep = 0; sweep < 100; ++sweep) {
    long double off = 0;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) off += a[i][j] * a[i][j];
    if (off < 1e-40L) break;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q) {
        if (a[p][q] == 0) continue;
        const long double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const long double t =
            (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
        const long double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (size_t k = 0; k < n; ++k) {
          const long double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (size_t k = 0; k < n; ++k) {
          const long double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
      }
  }
  Vector ev(n);
  for (size_t i = 0; i < n; ++i) ev[i] = a[i][i];
  std::sort(ev.begin(), ev.end());
  return ev;
}

// The second largest eigenvalue modulus of a reversible class.
long double Slem(const Matrix& p, const std::vector<int>& cls) {
  const size_t m = cls.size();
  const Vector pi = dense::Stationary(p, cls);
  Matrix s = dense::Block(p, cls, cls);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < m; ++j) s[i][j] *= std::sqrt(pi[i] / pi[j]);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = i + 1; j < m; ++j) s[i][j] = s[j][i] = (s[i][j] + s[j][i]) / 2;
  const Vector ev = JacobiEigenvalues(s);
  return std::max(std::abs(ev[0]), std::abs(ev[m - 2]));
}

const ClosedClassMeasures& Measures(const ChainAnalysis& a, size_t k) {
  return a.closedMeasures[k];
}

// Everything of the closed class k (its states `cls`) against the
// references; the spectral measures where the class is reversible.
void Check(const Chain& c, const ChainAnalysis& a, size_t k, const std::vector<int>& cls,
           bool reversible) {
  const ClosedClassMeasures& m = Measures(a, k);
  ASSERT_EQ(m.kemenyMissing, Missing::None);
  EXPECT_TRUE(Near(m.kemeny, Kemeny(c.p, cls)));
  const std::optional<std::vector<double>> times =
      ClassPassageTimes(ExtractChain(const_cast<Chain&>(c).b.Net()), a, static_cast<int32_t>(k));
  ASSERT_TRUE(times);
  const Matrix reference = Passage(c.p, cls);
  const size_t n = cls.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      EXPECT_TRUE(Near((*times)[j * n + i], reference[i][j])) << i << " to " << j;
  if (!reversible) return;
  ASSERT_EQ(m.spectralMissing, Missing::None);
  const long double slem = Slem(c.p, cls);
  EXPECT_TRUE(Near(m.slem, slem));
  EXPECT_TRUE(Near(m.spectralGap, 1 - slem));
  const Vector pi = dense::Stationary(c.p, cls);
  const long double mixing =
      std::ceil(std::log(4 / *std::min_element(pi.begin(), pi.end())) / (1 - slem));
  EXPECT_GE(m.mixingTimeBound, static_cast<double>(mixing));
  EXPECT_LE(m.mixingTimeBound, static_cast<double>(mixing) + 1);
}

std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i < to; ++i) r.push_back(i);
  return r;
}

TEST(DenseClassMeasures, TextbookChains) {
  // The lazy walk on a cycle of n: stay 1 - a, a/2 each way. Eigenvalues
  // 1 - a + a cos(2 pi k / n), all >= 0 for a <= 1/2; the Kemeny constant is
  // the sum over k != 0 of 1 / (a (1 - cos(2 pi k / n))).
  for (const int n : {3, 7, 40}) {
    SCOPED_TRACE(n);
    const double a = 0.4;
    Chain c(n);
    for (int i = 0; i < n; ++i) {
      c.Arc(i, (i + 1) % n, a / 2);
      c.Arc(i, (i + n - 1) % n, a / 2);
    }
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    Check(c, *an, 0, Range(0, n), true);
    const long double pi2 = 2 * std::numbers::pi_v<long double>;
    const long double ad = static_cast<long double>(a / 2) * 2;
    EXPECT_TRUE(Near(Measures(*an, 0).slem, 1 - ad + ad * std::cos(pi2 / n)));
    long double k = 0;
    for (int j = 1; j < n; ++j) k += 1 / (ad * (1 - std::cos(pi2 * j / n)));
    EXPECT_TRUE(Near(Measures(*an, 0).kemeny, k));
  }
  // A birth-death chain, and two closed classes behind a transient state:
  // a two-state class whose K is 1 / (p + q) and whose second eigenvalue is
  // 1 - p - q, and a birth-death class.
  {
    Chain c(6);
    for (int i = 0; i < 5; ++i) {
      c.Arc(i, i + 1, 0.3);
      c.Arc(i + 1, i, 0.45);
    }
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    Check(c, *an, 0, Range(0, 6), true);
  }
  {
    Chain c(7);
    c.Arc(0, 1, 0.5);
    c.Arc(0, 3, 0.5);
    c.Arc(1, 2, 0.2);
    c.Arc(2, 1, 0.7);
    for (int i = 3; i < 6; ++i) {
      c.Arc(i, i + 1, 0.6);
      c.Arc(i + 1, i, 0.25);
    }
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    ASSERT_EQ(an->closedClasses.size(), 2u);
    Check(c, *an, 0, {1, 2}, true);
    Check(c, *an, 1, Range(3, 7), true);
    EXPECT_TRUE(Near(Measures(*an, 0).kemeny, 1 / 0.9L));
    EXPECT_TRUE(Near(Measures(*an, 0).slem,
                     std::abs(1 - static_cast<long double>(0.2) - static_cast<long double>(0.7))));
  }
}

// Random closed classes, a cycle through all states making each
// irreducible; a third are reversible by construction (symmetric weights).
TEST(DenseClassMeasures, RandomClassesAgreeWithTheDenseReference) {
  std::mt19937 rng(1812);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 45; ++round) {
    SCOPED_TRACE(round);
    const int n = std::uniform_int_distribution<int>(2, 30)(rng);
    const bool symmetric = round % 3 == 0;
    Chain c(n);
    std::vector<std::vector<double>> w(static_cast<size_t>(n),
                                       std::vector<double>(static_cast<size_t>(n), 0));
    for (int i = 0; i < n; ++i) {
      const int next = (i + 1) % n;
      w[static_cast<size_t>(i)][static_cast<size_t>(next)] = 0.1 + unit(rng);
      for (int e = 0; e < 2; ++e) {
        const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
        if (j != i) w[static_cast<size_t>(i)][static_cast<size_t>(j)] = 0.1 + unit(rng);
      }
    }
    if (symmetric)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
          w[static_cast<size_t>(i)][static_cast<size_t>(j)] =
              w[static_cast<size_t>(j)][static_cast<size_t>(i)] =
                  std::max(w[static_cast<size_t>(i)][static_cast<size_t>(j)],
                           w[static_cast<size_t>(j)][static_cast<size_t>(i)]);
    // A symmetric w over a common total keeps the class reversible (pi
    // uniform); every row keeps some probability to stay: aperiodic.
    double total = 0;
    for (const auto& row : w) {
      double sum = 0;
      for (const double x : row) sum += x;
      total = std::max(total, sum);
    }
    total *= 1.25;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (w[static_cast<size_t>(i)][static_cast<size_t>(j)] > 0)
          c.Arc(i, j, w[static_cast<size_t>(i)][static_cast<size_t>(j)] / total);
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    ASSERT_EQ(an->closedClasses.size(), 1u);
    Check(c, *an, 0, Range(0, n), symmetric);
    if (!symmetric && Measures(*an, 0).reversible == std::optional<bool>(false)) {
      EXPECT_EQ(Measures(*an, 0).spectralMissing, Missing::NotReversible);
    }
  }
}

// What is not given, and why, each on a small class.
TEST(DenseClassMeasures, RefusalsSayWhy) {
  // A one-way lazy cycle is not reversible: its eigenvalues are complex and
  // no bound of the reversible kind holds. Its Kemeny constant is had.
  {
    Chain c(5);
    for (int i = 0; i < 5; ++i) c.Arc(i, (i + 1) % 5, 0.5);
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    EXPECT_EQ(Measures(*an, 0).spectralMissing, Missing::NotReversible);
    EXPECT_TRUE(std::isnan(Measures(*an, 0).slem));
    EXPECT_TRUE(Near(Measures(*an, 0).kemeny, Kemeny(c.p, Range(0, 5))));
  }
  // A periodic class has no second eigenvalue below 1 in modulus.
  {
    Chain c(2);
    c.Arc(0, 1, 1.0);
    c.Arc(1, 0, 1.0);
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    EXPECT_EQ(Measures(*an, 0).spectralMissing, Missing::NotApplicable);
    EXPECT_TRUE(Near(Measures(*an, 0).kemeny, 0.5L));  // m_01 = 1, pi_1 = 1/2
  }
  // Past the size limit neither is computed.
  {
    Chain c(6);
    for (int i = 0; i < 6; ++i) c.Arc(i, (i + 1) % 6, 0.5);
    c.Close();
    AnalysisControl control;
    control.maxDenseClass = 5;
    const std::optional<ChainAnalysis> an =
        AnalyzeChain(ExtractChain(c.b.Net()), std::nullopt, control);
    ASSERT_TRUE(an);
    EXPECT_EQ(Measures(*an, 0).kemenyMissing, Missing::TooLarge);
    EXPECT_EQ(Measures(*an, 0).spectralMissing, Missing::TooLarge);
    control.maxDenseClass = 6;
    const std::optional<ChainAnalysis> at =
        AnalyzeChain(ExtractChain(c.b.Net()), std::nullopt, control);
    EXPECT_EQ(Measures(*at, 0).kemenyMissing, Missing::None);
  }
  // Two halves joined by 2^-27 (7.5e-9) each way: the gap is about that,
  // below what the rounding of the matrix (1e-16 or so) bounds to 1e-9 of
  // it. The Kemeny constant, about 1.3e8, is still had to full accuracy.
  // (Every row sums to 1 exactly in binary: a row whose sum rounds makes a
  // chain that leaks some 1e-17, which such a class turns into 1e-9.)
  {
    Chain c(4);
    c.Arc(0, 1, 0.5);
    c.Arc(1, 0, 0.5);
    c.Arc(2, 3, 0.5);
    c.Arc(3, 2, 0.5);
    c.Arc(1, 2, 0x1p-27);
    c.Arc(2, 1, 0x1p-27);
    c.Close();
    const std::optional<ChainAnalysis> an = AnalyzeChain(ExtractChain(c.b.Net()));
    ASSERT_TRUE(an);
    EXPECT_EQ(Measures(*an, 0).reversible, std::optional<bool>(true));
    EXPECT_EQ(Measures(*an, 0).spectralMissing, Missing::Inaccurate);
    EXPECT_TRUE(std::isnan(Measures(*an, 0).spectralGap));
    ASSERT_EQ(Measures(*an, 0).kemenyMissing, Missing::None);
    EXPECT_TRUE(Near(Measures(*an, 0).kemeny, Kemeny(c.p, Range(0, 4))));
    EXPECT_GT(Measures(*an, 0).kemeny, 1e7);
  }
}

}  // namespace
