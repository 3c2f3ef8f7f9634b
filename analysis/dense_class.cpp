#include "dense_class.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>

#include "run_control.h"

namespace {

using Dense = Eigen::MatrixXd;

// The unit roundoff of a double, and the factor by which first-order bounds
// are raised to cover second-order terms.
constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;
constexpr double kSecondOrder = 1.1;
constexpr long double kLongUnit = std::numeric_limits<long double>::epsilon() / 2;
// Refinement of a column of passage times stops below this bound, relative.
constexpr double kRefinedEnough = 1e-12;
constexpr int kRefinements = 4;

// Numbers the class's states 0..n-1 in `local` for the life of the object.
class LocalNumbers {
 public:
  LocalNumbers(const std::vector<int32_t>& states, std::vector<int32_t>& local)
      : m_states(states), m_local(local) {
    for (size_t l = 0; l < states.size(); ++l)
      local[static_cast<size_t>(states[l])] = static_cast<int32_t>(l);
  }
  ~LocalNumbers() {
    for (const int32_t s : m_states) m_local[static_cast<size_t>(s)] = -1;
  }
  LocalNumbers(const LocalNumbers&) = delete;
  LocalNumbers& operator=(const LocalNumbers&) = delete;
  Eigen::Index operator()(int32_t state) const { return m_local[static_cast<size_t>(state)]; }

 private:
  const std::vector<int32_t>& m_states;
  std::vector<int32_t>& m_local;
};

}  // namespace

// The passage times to state j solve A_j m = 1 over the other states,
// A_j = I - P without j's row and column: a nonsingular M-matrix, A_j^-1 >= 0,
// so that a residual r bounds the error componentwise and relatively:
// |m - m^| <= A_j^-1 |r| <= max|r| m. The candidates come from the
// fundamental matrix Z = (I - P + 1 pi^T)^-1 of the class, which solves every
// A_j at once: for b with b_j = 0, x = Z (b + beta e_j), beta making
// pi^T Z (b + beta e_j) = 0, then x - x_j 1 (exact for any pi for which the
// matrix is nonsingular). The same formula refines a column whose residual
// is not small enough: near-decomposable classes make Z large and the
// differences Z_jj - Z_ij lose digits.
std::vector<double> DensePassageTimes(const MarkovChain& chain, const std::vector<int32_t>& states,
                                      const std::vector<double>& pi, std::vector<int32_t>& local,
                                      RunControl& run, std::vector<double>* columnBound) {
  const Eigen::Index n = static_cast<Eigen::Index>(states.size());
  const double nan = std::nan("");
  columnBound->assign(static_cast<size_t>(n), nan);
  const LocalNumbers index(states, local);
  Dense z;
  {
    Dense w(n, n);
    for (Eigen::Index j = 0; j < n; ++j) w.col(j).setConstant(pi[static_cast<size_t>(j)]);
    for (Eigen::Index i = 0; i < n; ++i) {
      const int32_t s = states[static_cast<size_t>(i)];
      w(i, i) += chain.DiagonalOfIMinusP(s);
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
        w(i, index(chain.Target(a))) -= chain.Weight(a);
    }
    run.Check();
    // Factorised in place: a class of 5000 states makes 200 MB a matrix.
    const Eigen::PartialPivLU<Eigen::Ref<Dense>> lu(w);
    run.Check();
    z = lu.inverse();
    run.Check();
  }
  Eigen::VectorXd piVector(n);
  for (Eigen::Index j = 0; j < n; ++j) piVector(j) = pi[static_cast<size_t>(j)];
  const Eigen::RowVectorXd y = piVector.transpose() * z;
  const double ySum = y.sum();
  const Eigen::VectorXd zOnes = z.rowwise().sum();

  // The residual of column j of A_j m = 1, into `r`, and a bound on the true
  // one: |r| plus the rounding of computing it. The residual is taken in
  // long double: of the numbers m_i of order K it keeps 1, and in double its
  // own rounding (u K) would hide every improvement past u K.
  const auto residual = [&](Eigen::Index j, const auto& x, auto&& r) {
    long double worst = 0.0L;
    for (Eigen::Index i = 0; i < n; ++i) {
      if (i == j) {
        r(i) = 0.0;
        continue;
      }
      const int32_t s = states[static_cast<size_t>(i)];
      long double ax = static_cast<long double>(chain.DiagonalOfIMinusP(s)) * x(i);
      long double size = std::abs(ax);
      int64_t length = 1;
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
        const Eigen::Index k = index(chain.Target(a));
        if (k == j) continue;
        const long double term = static_cast<long double>(chain.Weight(a)) * x(k);
        ax -= term;
        size += std::abs(term);
        ++length;
      }
      const long double ri = 1.0L - ax;
      r(i) = static_cast<double>(ri);
      const long double allowance =
          kSecondOrder * kLongUnit * static_cast<long double>(length + 2) * (1.0L + size);
      worst = std::max(worst, std::abs(ri) + allowance);
    }
    const double bound = static_cast<double>(worst) * (1.0 + 2.0 * kUnit);
    return std::isfinite(bound) ? bound : nan;
  };

  // The candidates: for b = 1 - e_j, x = Z 1 + (beta - 1) Z e_j.
  Dense m(n, n);
  std::vector<double> theta(static_cast<size_t>(n), nan);
  std::vector<uint8_t> refine(static_cast<size_t>(n), 0);
  Eigen::VectorXd r(n);
  for (Eigen::Index j = 0; j < n; ++j) {
    run.Check();
    const double yj = y(j);
    if (!(yj != 0.0) || !std::isfinite(yj)) {
      m.col(j).setConstant(nan);
      continue;
    }
    const double beta = -(ySum - yj) / yj;
    m.col(j) = zOnes + (beta - 1.0) * z.col(j);
    m.col(j).array() -= m(j, j);
    m(j, j) = 0.0;
    theta[static_cast<size_t>(j)] = residual(j, m.col(j), r);
    refine[static_cast<size_t>(j)] = !(theta[static_cast<size_t>(j)] <= kRefinedEnough);
  }
  // Refinement, the columns that need it a block at a time so that the
  // corrections are one matrix product: Z R, R the block's residuals.
  constexpr Eigen::Index kBlock = 128;
  Dense rs, corrections;
  Eigen::VectorXd candidate(n);
  for (int step = 0; step < kRefinements; ++step) {
    std::vector<Eigen::Index> todo;
    for (Eigen::Index j = 0; j < n; ++j)
      if (refine[static_cast<size_t>(j)]) todo.push_back(j);
    if (todo.empty()) break;
    for (size_t first = 0; first < todo.size(); first += kBlock) {
      const Eigen::Index width =
          std::min<Eigen::Index>(kBlock, static_cast<Eigen::Index>(todo.size() - first));
      rs.resize(n, width);
      for (Eigen::Index c = 0; c < width; ++c) {
        const Eigen::Index j = todo[first + static_cast<size_t>(c)];
        residual(j, m.col(j), rs.col(c));
      }
      run.Check();
      corrections.noalias() = z * rs;
      run.Check();
      for (Eigen::Index c = 0; c < width; ++c) {
        const Eigen::Index j = todo[first + static_cast<size_t>(c)];
        const double rBeta = -y.dot(rs.col(c)) / y(j);
        candidate = corrections.col(c) + rBeta * z.col(j);
        candidate.array() -= candidate(j);
        candidate(j) = 0.0;
        candidate += m.col(j);
        const double next = residual(j, candidate, r);
        if (next < theta[static_cast<size_t>(j)]) {
          m.col(j) = candidate;
          theta[static_cast<size_t>(j)] = next;
          refine[static_cast<size_t>(j)] = !(next <= kRefinedEnough);
        } else {
          refine[static_cast<size_t>(j)] = 0;  // no better: keep the last one, whose bound holds
        }
      }
    }
  }
  for (Eigen::Index j = 0; j < n; ++j) {
    const double t = theta[static_cast<size_t>(j)];
    if (t < 0.5) (*columnBound)[static_cast<size_t>(j)] = t / (1.0 - t);
  }
  return std::vector<double>(m.data(), m.data() + m.size());
}

// S' = D^1/2 P D^-1/2 is similar to P for any positive D, whatever the
// error of pi: its eigenvalues are P's. Split S' = H + F, H symmetric: by
// the Bauer-Fike theorem (H is normal) every eigenvalue of P is within
// ||F||_2 of one of H, and as F is scaled in from 0 the eigenvalues move
// continuously, so each connected union of disks of that radius about H's
// eigenvalues holds as many of P's as of H's. F is the part of S' that is
// not symmetric (detailed balance's imbalance, scaled) and the rounding of
// forming S'. H's eigenvalues are bounded from the computed eigenpairs
// (mu, X): for symmetric H, Kahan's theorem matches them one to one with
// the computed mu within ||H X - X diag(mu)||_2 / sigma_min(X), and
// sigma_min(X)^2 >= 1 - ||X^T X - I||_2.
SecondEigenvalue ReversibleSecondEigenvalue(const MarkovChain& chain,
                                            const std::vector<int32_t>& states,
                                            std::vector<int32_t>& local, RunControl& run) {
  const Eigen::Index n = static_cast<Eigen::Index>(states.size());
  SecondEigenvalue out;
  if (n == 1) return out;  // no eigenvalue but the one of 1
  const double nan = std::nan("");
  const LocalNumbers index(states, local);
  // D from a spanning tree of the class's arcs, d_j = d_i P_ij / P_ji along
  // each: for a reversible chain that is pi up to a factor, and unlike the
  // computed pi it is accurate relatively in every entry, however small (a
  // birth-death chain's far states may have pi of 1e-200 and less). Kept as
  // logarithms in long double: the ratios may pass the range of a double.
  std::vector<long double> logD(static_cast<size_t>(n), 0.0L);
  std::vector<long double> logError(static_cast<size_t>(n), 0.0L);  // a bound on each
  std::vector<int64_t> depth(static_cast<size_t>(n), -1);
  {
    // The arcs into each state of the class, for P_ji beside P_ij.
    std::vector<std::vector<std::pair<Eigen::Index, double>>> into(static_cast<size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i) {
      const int32_t s = states[static_cast<size_t>(i)];
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
        into[static_cast<size_t>(index(chain.Target(a)))].emplace_back(i, chain.Weight(a));
    }
    std::vector<Eigen::Index> queue{0};
    depth[0] = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
      run.Tick();
      const Eigen::Index i = queue[q];
      const int32_t s = states[static_cast<size_t>(i)];
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
        const Eigen::Index j = index(chain.Target(a));
        if (depth[static_cast<size_t>(j)] >= 0) continue;
        double back = 0.0;  // P_ji
        for (const auto& [from, w] : into[static_cast<size_t>(i)])
          if (from == j) back = w;
        if (!(back > 0.0)) continue;
        const long double forth = std::log(static_cast<long double>(chain.Weight(a)));
        const long double against = std::log(static_cast<long double>(back));
        const long double value = logD[static_cast<size_t>(i)] + forth - against;
        logD[static_cast<size_t>(j)] = value;
        // Each logarithm and each of the two sums rounds once.
        logError[static_cast<size_t>(j)] =
            logError[static_cast<size_t>(i)] +
            1.1L * kLongUnit *
                (std::abs(forth) + std::abs(against) + 2.0L * std::abs(value) +
                 std::abs(logD[static_cast<size_t>(i)]) + 1.0L);
        depth[static_cast<size_t>(j)] = depth[static_cast<size_t>(i)] + 1;
        queue.push_back(j);
      }
    }
  }
  long double worstLog = 0.0L, largestLog = 0.0L;
  for (Eigen::Index i = 0; i < n; ++i) {
    if (depth[static_cast<size_t>(i)] < 0) {  // no arc back somewhere: not reversible
      out.bound = nan;
      return out;
    }
    worstLog = std::max(worstLog, logError[static_cast<size_t>(i)]);
    largestLog = std::max(largestLog, std::abs(logD[static_cast<size_t>(i)]));
  }
  int64_t longestRow = 1;
  for (const int32_t s : states)
    longestRow = std::max(longestRow, chain.RowStart(s + 1) - chain.RowStart(s) + 1);
  Dense scaled = Dense::Zero(n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const int32_t s = states[static_cast<size_t>(i)];
    scaled(i, i) = 1.0 - chain.DiagonalOfIMinusP(s);
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
      const Eigen::Index j = index(chain.Target(a));
      const long double half = (logD[static_cast<size_t>(i)] - logD[static_cast<size_t>(j)]) / 2.0L;
      scaled(i, j) += static_cast<double>(std::exp(half) * chain.Weight(a));
    }
  }
  // The error of a half difference of logarithms, with the rounding of the
  // difference and of exp: relative on the entry.
  const double entryError =
      static_cast<double>(worstLog + 2.0L * kLongUnit * (largestLog + 1.0L)) * kSecondOrder;
  const Dense h = 0.5 * (scaled + scaled.transpose());
  // Each entry of S' is off by the error of the logarithms and 3 roundings
  // (P_ii by one), each of H by one more: relatively, so that the 2-norm of
  // the change is at most that times ||abs(S')||_2 <= sqrt(||S'||_1
  // ||S'||_inf), as is that of the part that is not symmetric (for a sparse
  // class far below the Frobenius norm).
  const auto twoNormAbove = [](const Dense& a) {
    const double rows = a.cwiseAbs().rowwise().sum().maxCoeff();
    const double columns = a.cwiseAbs().colwise().sum().maxCoeff();
    return std::sqrt(rows * columns);
  };
  const double fNorm = twoNormAbove(0.5 * (scaled - scaled.transpose())) +
                       kSecondOrder * (entryError + 5.0 * kUnit) * twoNormAbove(scaled);
  scaled.resize(0, 0);
  run.Check();
  const Eigen::SelfAdjointEigenSolver<Dense> solver(h, Eigen::ComputeEigenvectors);
  run.Check();
  if (solver.info() != Eigen::Success) {
    out.bound = nan;
    return out;
  }
  const Eigen::VectorXd& mu = solver.eigenvalues();  // ascending
  const Dense& vectors = solver.eigenvectors();
  const double muLargest = mu.cwiseAbs().maxCoeff();
  const double xNorm = vectors.norm();
  // A product's sums add the zeros of H exactly: the rounding of H X is that
  // of sums of a row's terms, |fl(H X) - H X| <= gamma |H| |X|, and
  // ||abs(H)||_2 is at most its largest row sum (it is symmetric).
  const double g = static_cast<double>(longestRow) + 2.0;
  const double hAbs = h.cwiseAbs().rowwise().sum().maxCoeff();
  const double rNorm = (h * vectors - vectors * mu.asDiagonal()).norm() +
                       kSecondOrder * g * kUnit * (hAbs + muLargest) * xNorm;
  const double n2 = static_cast<double>(n) + 2.0;
  run.Check();
  const double orthogonality = (vectors.transpose() * vectors - Dense::Identity(n, n)).norm() +
                               kSecondOrder * n2 * kUnit * xNorm * xNorm;
  run.Check();
  if (!(orthogonality < 0.5) || !std::isfinite(rNorm)) {
    out.bound = nan;
    return out;
  }
  const double delta = fNorm + rNorm / std::sqrt(1.0 - orthogonality);
  // The Perron root: 1 must be near the largest and that one alone.
  const Eigen::Index top = n - 1;
  if (!(std::abs(mu(top) - 1.0) <= delta) || !(mu(top) - mu(top - 1) > 2.0 * delta)) {
    out.bound = nan;
    return out;
  }
  out.modulus = std::max(std::abs(mu(0)), std::abs(mu(top - 1)));
  // Every other eigenvalue of P is within delta of one of mu(0..top-1): at
  // most modulus + delta. From below: the union of disks about mu(top-1)
  // holds one of P's eigenvalues, whose real part is at least that union's
  // least mu less delta; the same down from mu(0) on the negative side.
  Eigen::Index low = top - 1;
  while (low > 0 && mu(low) - mu(low - 1) <= 2.0 * delta) --low;
  Eigen::Index high = 0;
  while (high < top - 1 && mu(high + 1) - mu(high) <= 2.0 * delta) ++high;
  const double atLeast = std::max({0.0, mu(low) - delta, -(mu(high) + delta)});
  out.bound = std::max(delta, out.modulus - atLeast);
  return out;
}
