#include "chain_solvers.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include "run_control.h"

namespace {

using RowMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
using ColMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using SparseLu = Eigen::SparseLU<ColMatrix, Eigen::COLAMDOrdering<int>>;

// Below this many states a factorisation costs less than watching an
// iterative method.
constexpr size_t kDirectBelow = 64;
// Up to this many states the results must be exact to 1e-9; above it an
// iterative method may stop at a bound on the residual.
constexpr size_t kExactUpTo = 10000;

// Power iteration: stop when the estimated distance to the limit, in the
// 1-norm, is below this, or when the differences between steps are down to
// rounding.
constexpr double kPowerTolerance = 1e-13;
constexpr double kPowerFloor = 4e-15;
constexpr int kPowerMaxSteps = 1000;
constexpr int kPowerWindow = 10;  // steps over which the rate is measured

// BiCGSTAB: the relative residual asked for, and what is accepted when
// rounding stops it short of that (passage times of thousands of steps stall
// near 1e-12); a large problem may stop at a looser bound, which it reports.
constexpr double kKrylovTolerance = 1e-14;
constexpr double kKrylovAcceptSmall = 1e-11;
constexpr double kKrylovAcceptLarge = 1e-10;
constexpr int kKrylovMinRounds = 3;  // before the rate is trusted
constexpr int kKrylovRound = 25;
constexpr int kKrylovMaxRounds = 16;

// Columns per slice of a product, so that the cancel flag is read every
// millisecond or so.
constexpr int kSliceColumns = 1 << 15;
// Products over at least this many columns use two threads.
constexpr Eigen::Index kSplitFrom = 8192;

// Local numbering of a set of states: position in the ascending list, with
// one position `skip` left out (-1: none).
struct LocalIndex {
  std::vector<int32_t>& local;  // per state; -1 outside the set
  int32_t skip = -1;
  int32_t operator()(int32_t state) const {
    const int32_t l = local[static_cast<size_t>(state)];
    if (l < 0 || l == skip) return -1;
    return skip >= 0 && l > skip ? l - 1 : l;
  }
};

// The rows of I - P (or of P) over the states of the set, as the compressed
// arrays of a sparse matrix: read by rows it is that matrix, read by columns
// its transpose.
template <int Order>
Eigen::SparseMatrix<double, Order, int> RowsOf(const MarkovChain& chain,
                                               const std::vector<int32_t>& states,
                                               const LocalIndex& index, bool identityMinus,
                                               RunControl& run) {
  const int m = static_cast<int>(states.size()) - (index.skip >= 0 ? 1 : 0);
  int64_t nnz = 0;
  for (const int32_t s : states) {
    if (index(s) < 0) continue;
    ++nnz;
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
      if (index(chain.Target(a)) >= 0) ++nnz;
  }
  Eigen::SparseMatrix<double, Order, int> matrix(m, m);
  matrix.resizeNonZeros(static_cast<Eigen::Index>(nnz));
  int* outer = matrix.outerIndexPtr();
  int* inner = matrix.innerIndexPtr();
  double* value = matrix.valuePtr();
  std::vector<std::pair<int, double>> row;
  int64_t at = 0;
  for (const int32_t s : states) {
    const int32_t i = index(s);
    if (i < 0) continue;
    run.Tick();
    row.clear();
    const double d = chain.DiagonalOfIMinusP(s);
    row.emplace_back(i, identityMinus ? d : 1.0 - d);
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
      const int32_t j = index(chain.Target(a));
      if (j >= 0) row.emplace_back(j, identityMinus ? -chain.Weight(a) : chain.Weight(a));
    }
    std::sort(row.begin(), row.end());
    outer[i] = static_cast<int>(at);
    for (const auto& [j, w] : row) {
      inner[at] = j;
      value[at] = w;
      ++at;
    }
  }
  outer[m] = static_cast<int>(at);
  return matrix;
}

// y = A x over the columns begin..end of a column-major A, a slice of
// columns at a time.
void MultiplyColumns(const ColMatrix& a, const Eigen::VectorXd& x, Eigen::VectorXd& y,
                     Eigen::Index begin, Eigen::Index end, const RunControl& run) {
  y.setZero(a.rows());
  for (Eigen::Index c = begin; c < end; c += kSliceColumns) {
    const Eigen::Index len = std::min<Eigen::Index>(kSliceColumns, end - c);
    y.noalias() += a.middleCols(c, len) * x.segment(c, len);
    run.Check();
  }
}

// y = A x for a column-major A. From kSplitFrom columns up, the two halves
// of the columns are multiplied on two threads, each into a vector of its
// own (`scratch` holds the second), and then added: the split depends only
// on the size, so the bits are the same on any machine.
void Multiply(const ColMatrix& a, const Eigen::VectorXd& x, Eigen::VectorXd& y,
              Eigen::VectorXd& scratch, const RunControl& run) {
  const Eigen::Index n = a.cols();
  if (n < kSplitFrom) {
    MultiplyColumns(a, x, y, 0, n, run);
    return;
  }
  const Eigen::Index half = n / 2;
  std::exception_ptr failure;
  std::thread second([&] {
    try {
      MultiplyColumns(a, x, scratch, half, n, run);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    MultiplyColumns(a, x, y, 0, half, run);
  } catch (...) {
    second.join();
    throw;
  }
  second.join();
  if (failure) std::rethrow_exception(failure);
  y += scratch;
}

double InfinityNorm(const RowMatrix& a) {
  double norm = 0.0;
  for (int r = 0; r < a.outerSize(); ++r) {
    double sum = 0.0;
    for (RowMatrix::InnerIterator it(a, r); it; ++it) sum += std::abs(it.value());
    norm = std::max(norm, sum);
  }
  return norm;
}

double BackwardError(double residualNorm, double matrixNorm, double xNorm, double bNorm) {
  const double scale = matrixNorm * xNorm + bNorm;
  return scale > 0.0 ? residualNorm / scale : 0.0;
}

// Eigen's Jacobi preconditioner, reading the cancel flag at every application:
// once per iteration of the solver that uses it.
class WatchedJacobi {
 public:
  using StorageIndex = int;
  enum { ColsAtCompileTime = Eigen::Dynamic, MaxColsAtCompileTime = Eigen::Dynamic };

  void Watch(const RunControl* run) { m_run = run; }
  template <class M>
  WatchedJacobi& analyzePattern(const M&) {
    return *this;
  }
  template <class M>
  WatchedJacobi& factorize(const M& m) {
    m_inverse = Eigen::VectorXd::Ones(m.cols());
    for (Eigen::Index j = 0; j < m.outerSize(); ++j)
      for (typename M::InnerIterator it(m, j); it; ++it)
        if (it.row() == it.col() && it.value() != 0.0) m_inverse(it.row()) = 1.0 / it.value();
    return *this;
  }
  template <class M>
  WatchedJacobi& compute(const M& m) {
    return factorize(m);
  }
  template <class Rhs>
  Eigen::VectorXd solve(const Eigen::MatrixBase<Rhs>& b) const {
    if (m_run) m_run->Check();
    return m_inverse.cwiseProduct(b.derived());
  }
  Eigen::ComputationInfo info() const { return Eigen::Success; }

 private:
  Eigen::VectorXd m_inverse;
  const RunControl* m_run = nullptr;
};

// Solves A x = b for every column of `b` by BiCGSTAB, in rounds whose
// progress decides whether going on is worth it. False when a column did not
// converge well enough: the caller then factorises.
bool SolveIteratively(const RowMatrix& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& x,
                      RunControl& run) {
  Eigen::BiCGSTAB<RowMatrix, WatchedJacobi> solver;
  solver.preconditioner().Watch(&run);
  solver.compute(a);
  solver.setTolerance(kKrylovTolerance);
  solver.setMaxIterations(kKrylovRound);
  const bool large = static_cast<size_t>(a.rows()) > kExactUpTo;
  x.resize(b.rows(), b.cols());
  for (Eigen::Index c = 0; c < b.cols(); ++c) {
    const Eigen::VectorXd rhs = b.col(c);
    const double bNorm = rhs.norm();
    if (bNorm == 0.0) {
      x.col(c).setZero();
      continue;
    }
    Eigen::VectorXd guess = rhs.cwiseQuotient(a.diagonal());
    double previous = (rhs - a * guess).norm() / bNorm;
    double error = previous;
    for (int round = 0; round < kKrylovMaxRounds && error > kKrylovTolerance; ++round) {
      guess = solver.solveWithGuess(rhs, guess);
      error = (rhs - a * guess).norm() / bNorm;
      if (!std::isfinite(error)) return false;
      // Rounds left at the rate of the last one: give up early when they
      // would not reach the tolerance.
      const double rate = error / previous;
      previous = error;
      if (error <= kKrylovTolerance) break;
      if (round + 1 < kKrylovMinRounds) continue;
      if (rate >= 0.5) break;  // stalled, or too slow to be worth it
      const double needed = std::log(kKrylovTolerance / error) / std::log(rate);
      if (needed > kKrylovMaxRounds - round - 1) break;
    }
    if (error > (large ? kKrylovAcceptLarge : kKrylovAcceptSmall)) return false;
    x.col(c) = guess;
  }
  return true;
}

// Solves A x = b by sparse LU with COLAMD ordering and one step of
// iterative refinement. False when the factorisation failed.
bool SolveDirectly(const ColMatrix& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& x,
                   RunControl& run) {
  SparseLu lu;
  lu.analyzePattern(a);
  run.Check();
  lu.factorize(a);
  run.Check();
  if (lu.info() != Eigen::Success) return false;
  x = lu.solve(b);
  const Eigen::MatrixXd r = b - a * x;
  x += lu.solve(r);
  return true;
}

// The backward error of each column of A x = b; the largest.
double LargestBackwardError(const RowMatrix& a, const Eigen::MatrixXd& b,
                            const Eigen::MatrixXd& x) {
  const double aNorm = InfinityNorm(a);
  double largest = 0.0;
  for (Eigen::Index c = 0; c < b.cols(); ++c) {
    const Eigen::VectorXd r = b.col(c) - a * x.col(c);
    largest = std::max(largest, BackwardError(r.lpNorm<Eigen::Infinity>(), aNorm,
                                              x.col(c).lpNorm<Eigen::Infinity>(),
                                              b.col(c).lpNorm<Eigen::Infinity>()));
  }
  return largest;
}

// Power iteration x <- x P (on the lazy chain (I + P) / 2 for a periodic
// class), from the even spread. True when it converged; `x` holds the last
// iterate either way.
bool PowerIteration(const ColMatrix& pTransposed, bool lazy, Eigen::VectorXd& x, RunControl& run) {
  const Eigen::Index m = pTransposed.rows();
  x = Eigen::VectorXd::Constant(m, 1.0 / static_cast<double>(m));
  Eigen::VectorXd y(m), scratch(m);
  std::vector<double> differences;
  for (int step = 0; step < kPowerMaxSteps; ++step) {
    Multiply(pTransposed, x, y, scratch, run);
    if (lazy) y = 0.5 * (x + y);
    y /= y.sum();
    const double difference = (y - x).lpNorm<1>();
    x.swap(y);
    differences.push_back(difference);
    if (difference <= kPowerFloor) return true;
    if (step < 2 * kPowerWindow) continue;
    const double rate = std::pow(difference / differences[differences.size() - 1 - kPowerWindow],
                                 1.0 / kPowerWindow);
    if (!(rate < 1.0)) return false;
    // The remaining differences add up to at most difference * rate / (1 - rate).
    if (difference * rate / (1.0 - rate) <= kPowerTolerance) return true;
    const double needed =
        std::log(kPowerTolerance * (1.0 - rate) / (difference * rate)) / std::log(rate);
    if (needed > kPowerMaxSteps - step - 1) return false;
  }
  return false;
}

// The stationary vector by one solve with state `pin` fixed at 1: the
// equations of the other states form a nonsingular system. Entries may
// overflow when the pinned state is far less likely than others.
bool PinnedSolve(const MarkovChain& chain, const std::vector<int32_t>& states,
                 std::vector<int32_t>& local, int32_t pin, Eigen::VectorXd& x, RunControl& run) {
  const LocalIndex index{local, pin};
  // Read by columns, the rows of I - P are (I - P)^T, whose null vector is
  // the stationary distribution.
  const ColMatrix a = RowsOf<Eigen::ColMajor>(chain, states, index, true, run);
  Eigen::MatrixXd b = Eigen::MatrixXd::Zero(a.rows(), 1);
  const int32_t pinState = states[static_cast<size_t>(pin)];
  for (int64_t e = chain.RowStart(pinState); e < chain.RowStart(pinState + 1); ++e) {
    const int32_t j = index(chain.Target(e));
    if (j >= 0) b(j, 0) += chain.Weight(e);
  }
  Eigen::MatrixXd solution;
  if (!SolveDirectly(a, b, solution, run)) return false;
  const Eigen::Index m = static_cast<Eigen::Index>(states.size());
  x.resize(m);
  for (Eigen::Index l = 0, k = 0; l < m; ++l) x(l) = l == pin ? 1.0 : solution(k++, 0);
  return true;
}

}  // namespace

std::vector<double> StationaryDistribution(const MarkovChain& chain,
                                           const std::vector<int32_t>& states, int32_t period,
                                           std::vector<int32_t>& local, RunControl& run,
                                           double* backwardError) {
  const size_t m = states.size();
  *backwardError = 0.0;
  if (m == 1) return {1.0};
  for (size_t l = 0; l < m; ++l) local[static_cast<size_t>(states[l])] = static_cast<int32_t>(l);
  const LocalIndex all{local, -1};
  // Read by columns, the rows of P are P^T: x P is P^T x.
  const ColMatrix pTransposed = RowsOf<Eigen::ColMajor>(chain, states, all, false, run);

  Eigen::VectorXd x;
  bool solved = false;
  int32_t pin = 0;
  if (m >= kDirectBelow) {
    solved = PowerIteration(pTransposed, period != 1, x, run);
    // The likeliest state so far makes the best pin: no other entry can
    // then be much larger than it.
    if (!solved) x.maxCoeff(&pin);
  }
  // Entries that overflow are far likelier than the pinned state: pin one of
  // them instead. Each retry pins a state at least 1e308 times likelier.
  for (int attempt = 0; !solved && attempt < 4; ++attempt) {
    if (!PinnedSolve(chain, states, local, pin, x, run)) break;
    const Eigen::Index bad =
        std::find_if(x.begin(), x.end(), [](double v) { return !std::isfinite(v); }) - x.begin();
    if (bad == x.size()) {
      solved = true;
      break;
    }
    pin = static_cast<int32_t>(bad);
  }
  for (const int32_t s : states) local[static_cast<size_t>(s)] = -1;
  // Rounding can leave tiny negative entries; a probability is not negative.
  x = x.cwiseMax(0.0);
  x /= x.sum();

  // The residual of x (I - P) = 0, and the norm of (I - P)^T: its row j is
  // column j of I - P, which is row j of P^T with the diagonal 1 - P[j][j].
  Eigen::VectorXd px(x.size()), scratch(x.size());
  Multiply(pTransposed, x, px, scratch, run);
  const Eigen::VectorXd r = x - px;
  Eigen::VectorXd rowSums = Eigen::VectorXd::Zero(x.size());
  for (int c = 0; c < pTransposed.outerSize(); ++c)
    for (ColMatrix::InnerIterator it(pTransposed, c); it; ++it)
      rowSums(it.row()) += it.row() == it.col() ? std::abs(1.0 - it.value()) : it.value();
  *backwardError = BackwardError(r.lpNorm<Eigen::Infinity>(), rowSums.maxCoeff(),
                                 x.lpNorm<Eigen::Infinity>(), 0.0);
  return std::vector<double>(x.data(), x.data() + x.size());
}

void SolveLeavingSet(const MarkovChain& chain, const std::vector<uint8_t>& inU, int32_t columns,
                     std::vector<double>& x, RunControl& run, double* backwardError) {
  *backwardError = 0.0;
  const size_t k = static_cast<size_t>(columns);
  const int32_t n = chain.StateCount();
  std::vector<int32_t> row(static_cast<size_t>(n), -1);
  int32_t rows = 0;
  for (int32_t s = 0; s < n; ++s)
    if (inU[static_cast<size_t>(s)]) row[static_cast<size_t>(s)] = rows++;
  if (rows == 0 || k == 0) return;

  // Components of U, sinks first: each is solved once all it leads to is.
  const StrongComponents components = FindStrongComponents(chain, &inU, run);
  const ComponentMembers members = GroupByComponent(components);
  std::vector<int32_t> local(static_cast<size_t>(n), -1);
  std::vector<int32_t> block;
  for (int32_t c = 0; c < components.count; ++c) {
    const size_t ci = static_cast<size_t>(c);
    block.assign(members.order.begin() + members.start[ci],
                 members.order.begin() + members.start[ci + 1]);
    // What the block's states pass to components already solved.
    for (const int32_t s : block) {
      run.Tick();
      double* xs = &x[static_cast<size_t>(row[static_cast<size_t>(s)]) * k];
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
        const int32_t t = chain.Target(a);
        if (!inU[static_cast<size_t>(t)] || components.component[static_cast<size_t>(t)] == c)
          continue;
        const double w = chain.Weight(a);
        const double* xt = &x[static_cast<size_t>(row[static_cast<size_t>(t)]) * k];
        for (size_t j = 0; j < k; ++j) xs[j] += w * xt[j];
      }
    }
    if (block.size() == 1) {
      const int32_t s = block[0];
      double* xs = &x[static_cast<size_t>(row[static_cast<size_t>(s)]) * k];
      const double d = chain.DiagonalOfIMinusP(s);
      for (size_t j = 0; j < k; ++j) xs[j] /= d;
      continue;
    }

    for (size_t l = 0; l < block.size(); ++l)
      local[static_cast<size_t>(block[l])] = static_cast<int32_t>(l);
    const LocalIndex index{local, -1};
    const RowMatrix a = RowsOf<Eigen::RowMajor>(chain, block, index, true, run);
    const Eigen::Index m = a.rows();
    Eigen::MatrixXd b(m, static_cast<Eigen::Index>(k));
    for (Eigen::Index l = 0; l < m; ++l)
      for (size_t j = 0; j < k; ++j)
        b(l, static_cast<Eigen::Index>(j)) =
            x[static_cast<size_t>(row[static_cast<size_t>(block[static_cast<size_t>(l)])]) * k + j];
    Eigen::MatrixXd solution;
    bool solved = false;
    if (block.size() >= kDirectBelow) solved = SolveIteratively(a, b, solution, run);
    if (!solved) {
      const ColMatrix columnMajor = a;
      solved = SolveDirectly(columnMajor, b, solution, run);
    }
    if (!solved) solution = Eigen::MatrixXd::Constant(m, b.cols(), std::nan(""));
    *backwardError = std::max(*backwardError, LargestBackwardError(a, b, solution));
    for (Eigen::Index l = 0; l < m; ++l)
      for (size_t j = 0; j < k; ++j)
        x[static_cast<size_t>(row[static_cast<size_t>(block[static_cast<size_t>(l)])]) * k + j] =
            solution(l, static_cast<Eigen::Index>(j));
    for (const int32_t s : block) local[static_cast<size_t>(s)] = -1;
  }
}
