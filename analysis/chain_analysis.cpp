#include "chain_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "chain_graph.h"
#include "chain_solvers.h"
#include "dense_class.h"
#include "run_control.h"

namespace {

// Shares of the whole run, for progress.
constexpr double kClassesDone = 0.1;
constexpr double kStationaryDone = 0.5;
constexpr double kAbsorptionDone = 0.8;

void FindClasses(const MarkovChain& chain, ChainAnalysis& out, std::vector<int32_t>& periods,
                 RunControl& run) {
  const StrongComponents components = FindStrongComponents(chain, nullptr, run);
  const ComponentMembers members = GroupByComponent(components);
  const std::vector<uint8_t> closed = ClosedComponents(chain, components);
  const std::vector<int32_t> period = ComponentPeriods(chain, components, members, run);

  // Classes are listed by their smallest state; members are ascending.
  std::vector<int32_t> byFirst(static_cast<size_t>(components.count));
  std::iota(byFirst.begin(), byFirst.end(), 0);
  const auto first = [&members](int32_t c) {
    return members.order[static_cast<size_t>(members.start[static_cast<size_t>(c)])];
  };
  std::sort(byFirst.begin(), byFirst.end(),
            [&first](int32_t a, int32_t b) { return first(a) < first(b); });
  std::vector<int32_t> classOfComponent(static_cast<size_t>(components.count));
  out.classes.resize(static_cast<size_t>(components.count));
  for (size_t k = 0; k < byFirst.size(); ++k) {
    const size_t c = static_cast<size_t>(byFirst[k]);
    classOfComponent[c] = static_cast<int32_t>(k);
    ChainClass& cls = out.classes[k];
    cls.states.assign(members.order.begin() + members.start[c],
                      members.order.begin() + members.start[c + 1]);
    cls.closed = closed[c] != 0;
    cls.period = period[c];
    if (cls.closed) out.closedClasses.push_back(static_cast<int32_t>(k));
  }
  out.classOf.resize(static_cast<size_t>(chain.StateCount()));
  for (size_t s = 0; s < out.classOf.size(); ++s)
    out.classOf[s] = classOfComponent[static_cast<size_t>(components.component[s])];

  out.irreducible = out.classes.size() == 1;
  out.aperiodic = out.absorbing = true;
  for (const int32_t c : out.closedClasses) {
    const ChainClass& cls = out.classes[static_cast<size_t>(c)];
    out.aperiodic = out.aperiodic && cls.period == 1;
    out.absorbing = out.absorbing && cls.states.size() == 1;
  }
  periods.clear();
  for (const ChainClass& cls : out.classes) periods.push_back(cls.period);
}

constexpr double kUnit = std::numeric_limits<double>::epsilon();

// Mean recurrence time from a stationary probability known to `error`
// (absolute): 1/pi is off by at most error / (pi - error), relative.
double RecurrenceTime(double pi, double error) {
  if (std::isnan(pi) || std::isnan(error)) return std::nan("");
  const double relative = (error + kUnit * pi) / (pi - error - kUnit * pi);
  if (!(pi > error) || !(relative <= kStepsTolerance)) return std::nan("");
  return 1.0 / pi;  // infinite when pi is too small: reported as overflow
}

// Reversibility and entropy rate of the closed class `states`, whose
// stationary probabilities are in `stationary` within `error` (absolute).
// `merged` and `into` are scratch space with one zero entry per state, zero
// on return; `local` one -1 entry per state, -1 on return.
ClosedClassMeasures MeasureClass(const MarkovChain& chain, const std::vector<int32_t>& states,
                                 const std::vector<std::optional<double>>& stationary,
                                 double error, std::vector<double>& merged,
                                 std::vector<double>& into, std::vector<int32_t>& local) {
  ClosedClassMeasures m;
  if (std::isnan(error)) return m;
  for (const int32_t s : states)
    if (std::isnan(*stationary[static_cast<size_t>(s)])) return m;

  // Entropy: a network holds one arc per ordered pair of nodes, so a row
  // names each successor once and its arcs are the row's probabilities. All
  // terms are >= 0: the sum is subtraction-free. The bound: pi's error times
  // each row's entropy, plus the rounding of each p ln p (first order:
  // (terms + 6) u p (1 + |ln p|)) and of the sum.
  double rate = 0.0, rowsEntropy = 0.0, rounding = 0.0;
  for (const int32_t s : states) {
    double h = 0.0;
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
      const double p = chain.Weight(a);
      h -= p * std::log(p);
    }
    // 1 - P_ii exactly as the chain holds it; log1p keeps ln P_ii accurate
    // when P_ii is close to 1.
    const double leave = chain.DiagonalOfIMinusP(s);
    if (leave < 1.0) h -= (1.0 - leave) * std::log1p(-leave);
    const double pi = *stationary[static_cast<size_t>(s)];
    rate += pi * h;
    rowsEntropy += h;
    const int64_t terms = chain.RowStart(s + 1) - chain.RowStart(s) + 1;
    rounding += pi * static_cast<double>(terms + 6) * kUnit * (1.0 + h);
  }
  const double entropyBound = error * rowsEntropy + rounding +
                              static_cast<double>(states.size() + 2) * kUnit * rate;
  if (entropyBound <= std::max(kProbabilityTolerance, kStepsTolerance * rate))
    m.entropyRate = rate;

  // Detailed balance, each pair judged at its smaller state from that
  // state's row and its column (the arcs into it, gathered once per class),
  // spread over the states they lead to and come from. pi's error moves a net flow by at most error (P_ij + P_ji).
  const size_t size = states.size();
  for (size_t l = 0; l < size; ++l)
    local[static_cast<size_t>(states[l])] = static_cast<int32_t>(l);
  std::vector<int64_t> inStart(size + 1, 0);
  for (const int32_t s : states)
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
      ++inStart[static_cast<size_t>(local[static_cast<size_t>(chain.Target(a))]) + 1];
  for (size_t l = 0; l < size; ++l) inStart[l + 1] += inStart[l];
  std::vector<int32_t> inSource(static_cast<size_t>(inStart[size]));
  std::vector<double> inWeight(inSource.size());
  {
    std::vector<int64_t> fill(inStart.begin(), inStart.end() - 1);
    for (const int32_t s : states)
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
        const size_t to = static_cast<size_t>(local[static_cast<size_t>(chain.Target(a))]);
        const size_t k = static_cast<size_t>(fill[to]++);
        inSource[k] = s;
        inWeight[k] = chain.Weight(a);
      }
  }
  for (const int32_t s : states) local[static_cast<size_t>(s)] = -1;

  bool surelyBalanced = true, surelyNot = false;
  std::vector<int32_t> touched;
  for (size_t l = 0; l < size; ++l) {
    const int32_t s = states[l];
    touched.clear();
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
      const size_t t = static_cast<size_t>(chain.Target(a));
      if (merged[t] == 0.0) touched.push_back(static_cast<int32_t>(t));
      merged[t] += chain.Weight(a);
    }
    for (int64_t k = inStart[l]; k < inStart[l + 1]; ++k) {
      const size_t u = static_cast<size_t>(inSource[static_cast<size_t>(k)]);
      if (merged[u] == 0.0 && into[u] == 0.0) touched.push_back(static_cast<int32_t>(u));
      into[u] += inWeight[static_cast<size_t>(k)];
    }
    const double piS = *stationary[static_cast<size_t>(s)];
    for (const int32_t t : touched) {
      const size_t j = static_cast<size_t>(t);
      if (t > s) {
        const double out = piS * merged[j], back = *stationary[j] * into[j];
        const double slack = error * (merged[j] + into[j]) +
                             static_cast<double>(touched.size() + 4) * kUnit * (out + back);
        const double net = std::abs(out - back);
        if (net - slack > kReversibleTolerance) surelyNot = true;
        if (net + slack > kReversibleTolerance) surelyBalanced = false;
      }
      merged[j] = into[j] = 0.0;
    }
    if (surelyNot) break;  // decided: the scratch is clean again
  }
  if (surelyNot)
    m.reversible = false;
  else if (surelyBalanced)
    m.reversible = true;
  return m;
}

// The Kemeny constant and the spectral measures of a closed class, by the
// dense methods, with pi known to `error` (absolute).
void MeasureDense(const MarkovChain& chain, const ChainClass& cls, const std::vector<double>& pi,
                  double error, ClosedClassMeasures& m, std::vector<int32_t>& local,
                  RunControl& run) {
  using Missing = ClosedClassMeasures::Missing;
  const size_t n = cls.states.size();
  const bool aperiodic = cls.period == 1;
  m.spectralMissing = aperiodic ? Missing::Inaccurate : Missing::NotApplicable;
  if (n > static_cast<size_t>(run.MaxDenseClass())) {
    m.kemenyMissing = Missing::TooLarge;
    if (aperiodic) m.spectralMissing = Missing::TooLarge;
    return;
  }
  if (std::isnan(error)) return;  // pi refused: so is all that rests on it
  constexpr double u = kUnit / 2;

  // K = sum_j pi_j m_ij from the state of largest pi: every term >= 0. Its
  // error: the passage times' relative bounds, pi's absolute one on each
  // term, and the rounding of the sum.
  if (n == 1) {
    m.kemeny = 0.0;
    m.kemenyMissing = Missing::None;
  } else {
    std::vector<double> columnBound;
    const std::vector<double> times =
        DensePassageTimes(chain, cls.states, pi, local, run, &columnBound);
    const size_t from = static_cast<size_t>(std::max_element(pi.begin(), pi.end()) - pi.begin());
    double k = 0.0, passageSum = 0.0, worst = 0.0;
    for (size_t j = 0; j < n; ++j) {
      if (j == from) continue;
      const double mij = times[j * n + from];
      k += pi[j] * mij;
      passageSum += mij;
      worst = WorseBound(worst, columnBound[j]);
    }
    const double kBound =
        worst * k + error * passageSum * (1.0 + worst) + 1.1 * u * static_cast<double>(n + 2) * k;
    if (kBound <= kStepsTolerance * k) {
      m.kemeny = k;
      m.kemenyMissing = Missing::None;
    }
  }

  if (!aperiodic) return;
  if (!m.reversible) return;  // undecided: inaccurate
  if (!*m.reversible) {
    m.spectralMissing = Missing::NotReversible;
    return;
  }
  const SecondEigenvalue second = ReversibleSecondEigenvalue(chain, cls.states, local, run);
  const double gap = 1.0 - second.modulus;
  const double bound = second.bound + u * 2.0;  // and the rounding of 1 - lambda
  if (!(bound <= kSpectralTolerance * gap)) return;
  m.slem = second.modulus;
  m.spectralGap = gap;
  // The bound of reversible chains, t_mix(eps) <= ln(1 / (eps pi_min)) /
  // (1 - lambda*), at eps = 1/4, from the least gap and the least pi_min the
  // bounds allow, rounded up.
  const double piMin = *std::min_element(pi.begin(), pi.end()) - error;
  if (piMin > 0.0) {
    const double steps = std::log(4.0 / piMin) / (gap - bound) * (1.0 + 4.0 * u);
    m.mixingTimeBound = std::ceil(steps);  // infinite when too large
  } else {
    m.mixingTimeBound = std::nan("");
  }
  m.spectralMissing = Missing::None;
}

void FindStationary(const MarkovChain& chain, ChainAnalysis& out, RunControl& run) {
  out.stationary.assign(static_cast<size_t>(chain.StateCount()), std::nullopt);
  out.recurrence.assign(static_cast<size_t>(chain.StateCount()), std::nullopt);
  out.closedMeasures.clear();
  std::vector<double> merged(static_cast<size_t>(chain.StateCount()), 0.0), into(merged);
  std::vector<int32_t> local(static_cast<size_t>(chain.StateCount()), -1);
  size_t total = 0, done = 0;
  for (const int32_t c : out.closedClasses) total += out.classes[static_cast<size_t>(c)].states.size();
  for (const int32_t c : out.closedClasses) {
    const ChainClass& cls = out.classes[static_cast<size_t>(c)];
    double error = 0.0;
    const std::vector<double> pi =
        StationaryDistribution(chain, cls.states, cls.period, local, run, &error);
    // A refused class is left out of the bound: its values say so themselves.
    if (!std::isnan(error)) out.bound.probability = std::max(out.bound.probability, error);
    for (size_t l = 0; l < pi.size(); ++l) {
      const size_t s = static_cast<size_t>(cls.states[l]);
      out.stationary[s] = pi[l];
      out.recurrence[s] = RecurrenceTime(pi[l], error);
    }
    out.closedMeasures.push_back(
        MeasureClass(chain, cls.states, out.stationary, error, merged, into, local));
    MeasureDense(chain, cls, pi, error, out.closedMeasures.back(), local, run);
    done += cls.states.size();
    run.Progress(kClassesDone, kStationaryDone, static_cast<double>(done) / static_cast<double>(total));
  }
}

// Absorption probabilities and steps to absorption of the transient states:
// one solve with a column per closed class and one for the steps.
void FindAbsorption(const MarkovChain& chain, ChainAnalysis& out, double* stepsError,
                    RunControl& run) {
  const int32_t n = chain.StateCount();
  const size_t closedCount = out.closedClasses.size();
  std::vector<int32_t> closedColumn(out.classes.size(), -1);
  for (size_t k = 0; k < closedCount; ++k)
    closedColumn[static_cast<size_t>(out.closedClasses[k])] = static_cast<int32_t>(k);

  std::vector<uint8_t> transient(static_cast<size_t>(n), 0);
  out.transientRow.assign(static_cast<size_t>(n), -1);
  int32_t rows = 0;
  for (int32_t s = 0; s < n; ++s) {
    if (out.classes[static_cast<size_t>(out.classOf[static_cast<size_t>(s)])].closed) continue;
    transient[static_cast<size_t>(s)] = 1;
    out.transientRow[static_cast<size_t>(s)] = rows++;
  }
  const size_t columns = closedCount + 1;
  std::vector<double> x(static_cast<size_t>(rows) * columns, 0.0);
  for (int32_t s = 0; s < n; ++s) {
    const int32_t r = out.transientRow[static_cast<size_t>(s)];
    if (r < 0) continue;
    double* xs = &x[static_cast<size_t>(r) * columns];
    xs[closedCount] = 1.0;
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
      const int32_t k =
          closedColumn[static_cast<size_t>(out.classOf[static_cast<size_t>(chain.Target(a))])];
      if (k >= 0) xs[k] += chain.Weight(a);
    }
  }
  const LeavingBounds bounds = SolveLeavingSet(chain, transient, static_cast<int32_t>(columns),
                                               static_cast<int32_t>(closedCount), x, run);
  out.bound.probability = std::max(out.bound.probability, bounds.probability);
  out.bound.steps = std::max(out.bound.steps, bounds.steps);
  *stepsError = bounds.steps;

  out.stepsToAbsorption.assign(static_cast<size_t>(n), 0.0);
  out.transientAbsorption.resize(static_cast<size_t>(rows) * closedCount);
  for (int32_t s = 0; s < n; ++s) {
    const int32_t r = out.transientRow[static_cast<size_t>(s)];
    if (r < 0) continue;
    const double* xs = &x[static_cast<size_t>(r) * columns];
    std::copy(xs, xs + closedCount, &out.transientAbsorption[static_cast<size_t>(r) * closedCount]);
    out.stepsToAbsorption[static_cast<size_t>(s)] = xs[closedCount];
  }
}

// Per transient state, the number of steps to absorption when it is the
// same on every path (no state on the way may stay, and the successors of
// each agree on it), else -1. A state on a cycle can go round it or not: it
// is never one of them.
std::vector<int64_t> CertainSteps(const MarkovChain& chain, const ChainAnalysis& out,
                                  RunControl& run) {
  const int32_t n = chain.StateCount();
  constexpr int64_t kUnknown = -2, kOpen = -3, kRandom = -1;
  std::vector<int64_t> steps(static_cast<size_t>(n), kUnknown);
  std::vector<std::pair<int32_t, int64_t>> stack;  // state, next arc
  for (int32_t root = 0; root < n; ++root) {
    if (out.transientRow[static_cast<size_t>(root)] < 0 ||
        steps[static_cast<size_t>(root)] != kUnknown)
      continue;
    stack.emplace_back(root, chain.RowStart(root));
    steps[static_cast<size_t>(root)] = kOpen;
    while (!stack.empty()) {
      run.Tick();
      auto& [s, arc] = stack.back();
      if (arc < chain.RowStart(s + 1)) {
        const int32_t t = chain.Target(arc++);
        if (out.transientRow[static_cast<size_t>(t)] >= 0 &&
            steps[static_cast<size_t>(t)] == kUnknown) {
          steps[static_cast<size_t>(t)] = kOpen;
          stack.emplace_back(t, chain.RowStart(t));
        }
        continue;
      }
      // Every successor is settled, or open (a cycle).
      int64_t length = chain.StaysWithPositiveProbability(s) ? kRandom : kUnknown;
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1) && length != kRandom; ++a) {
        const int32_t t = chain.Target(a);
        const int64_t after =
            out.transientRow[static_cast<size_t>(t)] < 0 ? 0 : steps[static_cast<size_t>(t)];
        if (after < 0)
          length = kRandom;
        else if (length == kUnknown)
          length = after + 1;
        else if (length != after + 1)
          length = kRandom;
      }
      steps[static_cast<size_t>(s)] = length == kUnknown ? kRandom : length;
      stack.pop_back();
    }
  }
  return steps;
}

// The variance v of the steps T to absorption. With t their expectation
// (0 outside the transient states) and d_ij = t_j - t_i + 1, the variance of
// T_i is that of T_j after the first step: v = Q v + c with
// c_i = sum_j P_ij d_ij^2 >= 0 (P_ii included, d_ii = 1). The textbook
// (2N - I) t - t^2 subtracts numbers of order t^2 to leave one that may be
// far smaller; c subtracts only numbers of order t, and what the stays add
// to it (d = 1) not at all. The solvers bound an answer relatively when the
// right-hand side is positive, and c may hold zeros (d_ij = 0 for every j
// is no rare case: the middle of a symmetric walk): (I - Q) w = c + k 1 is
// solved, with k a power of two some 10^8 times the largest error of a c,
// so that c + k is had to 1e-8 relative, and v = w - k t. That subtraction
// costs little as long as v is not far below k t; where it is, the bound
// says so.
void FindAbsorptionVariance(const MarkovChain& chain, ChainAnalysis& out, double stepsError,
                            RunControl& run) {
  const int32_t n = chain.StateCount();
  out.absorptionVariance.assign(static_cast<size_t>(n), 0.0);
  std::vector<uint8_t> transient(static_cast<size_t>(n), 0);
  for (int32_t s = 0; s < n; ++s)
    transient[static_cast<size_t>(s)] = out.transientRow[static_cast<size_t>(s)] >= 0;
  const std::vector<int64_t> certain = CertainSteps(chain, out, run);
  const auto t = [&](int32_t s) {
    return transient[static_cast<size_t>(s)] ? out.stepsToAbsorption[static_cast<size_t>(s)] : 0.0;
  };
  const double nan = std::nan("");
  constexpr double u = kUnit / 2;  // unit roundoff
  // The bound on t relative to the computed t.
  const double e = stepsError / (1.0 - stepsError);
  // Per transient state: c, and a bound on its error (0 for a state whose
  // steps are certain: every d from it is 0).
  std::vector<double> c, cError;
  double smallest = 0.0, largestError = 0.0;
  for (int32_t s = 0; s < n; ++s) {
    if (!transient[static_cast<size_t>(s)]) continue;
    run.Tick();
    double sum = 0.0, error = 0.0;
    if (certain[static_cast<size_t>(s)] < 0) {
      const double ti = t(s);
      int64_t terms = 0;
      const auto add = [&](double p, double tj) {
        const double d = (tj + 1.0) - ti;
        const double dError = e * (ti + tj) + 2.2 * u * (ti + tj + 1.0);
        sum += p * d * d;
        error += p * (2.0 * std::abs(d) * dError + dError * dError);
        ++terms;
      };
      for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
        add(chain.Weight(a), t(chain.Target(a)));
      if (chain.StaysWithPositiveProbability(s)) add(1.0 - chain.DiagonalOfIMinusP(s), ti);
      error += 1.1 * u * static_cast<double>(terms + 4) * sum;
      if (sum > 0.0 && (smallest == 0.0 || sum < smallest)) smallest = sum;
      if (error > largestError) largestError = error;
    }
    c.push_back(sum);
    cError.push_back(error);
  }
  if (c.empty()) return;
  // A power of two, so that k t is exact; far below the smallest positive c
  // when the errors allow it.
  double k = largestError > 0.0 ? largestError * 0x1p27 : smallest > 0.0 ? smallest : 1.0;
  if (!std::isfinite(k)) k = 1.0;
  k = std::ldexp(1.0, std::clamp(std::ilogb(k) + 1, -900, 900));
  std::vector<double> w(c.size());
  double gamma = 0.0;  // the worst error of c + k, relative
  for (size_t r = 0; r < c.size(); ++r) {
    const double rhs = c[r] + k;
    w[r] = std::isfinite(rhs) ? rhs : nan;
    if (std::isfinite(rhs)) gamma = std::max(gamma, (cError[r] + u * rhs) / rhs);
  }
  const LeavingBounds bounds = SolveLeavingSet(chain, transient, 1, 0, w, run);
  const double relative = (bounds.steps + gamma) / (1.0 - bounds.steps);
  size_t r = 0;
  for (int32_t s = 0; s < n; ++s) {
    if (!transient[static_cast<size_t>(s)]) continue;
    const double wi = w[r++], ti = t(s);
    double& v = out.absorptionVariance[static_cast<size_t>(s)];
    if (certain[static_cast<size_t>(s)] >= 0) continue;  // 0, exactly
    if (std::isinf(ti) || std::isinf(wi)) {
      v = std::numeric_limits<double>::infinity();  // too large for a double
      continue;
    }
    v = wi - k * ti;
    const double bound = relative * wi + k * e * ti + u * std::abs(v);
    if (!(v > 0.0) || !(bound <= kStepsTolerance * v)) v = nan;
  }
}

// The long-run average: the starting mass that ends in each closed class,
// spread there as the class's stationary distribution.
void FindLimit(const MarkovChain& chain, ChainAnalysis& out) {
  const int32_t n = chain.StateCount();
  const std::vector<double> start = chain.StartingVector();
  std::vector<double> mass(out.closedClasses.size(), 0.0);
  double startSum = 0.0;
  for (int32_t s = 0; s < n; ++s) {
    const double x0 = start[static_cast<size_t>(s)];
    if (x0 == 0.0) continue;
    startSum += x0;
    for (size_t k = 0; k < mass.size(); ++k)
      mass[k] += x0 * out.Absorption(s, static_cast<int32_t>(k));
  }
  // The mass carries the absorption probabilities' error once per unit of
  // starting mass, the stationary probabilities theirs once per unit of mass.
  double largestMass = 0.0;
  for (const double m : mass) largestMass = std::max(largestMass, m);
  const double limitBound =
      startSum * out.bound.probability + largestMass * out.bound.probability +
      std::numeric_limits<double>::epsilon() * (startSum + static_cast<double>(n));
  const bool refused = !(limitBound <= kProbabilityTolerance);
  if (!refused) out.bound.probability = std::max(out.bound.probability, limitBound);
  std::vector<int32_t> closedColumn(out.classes.size(), -1);
  for (size_t k = 0; k < out.closedClasses.size(); ++k)
    closedColumn[static_cast<size_t>(out.closedClasses[k])] = static_cast<int32_t>(k);
  out.limit.assign(static_cast<size_t>(n), 0.0);
  for (int32_t s = 0; s < n; ++s) {
    const int32_t k = closedColumn[static_cast<size_t>(out.classOf[static_cast<size_t>(s)])];
    if (k >= 0)
      out.limit[static_cast<size_t>(s)] =
          refused ? std::nan("")
                  : mass[static_cast<size_t>(k)] * *out.stationary[static_cast<size_t>(s)];
  }
}

// Hitting probabilities and passage times to `target`. The probability of
// reaching it is below 1 exactly for the states that can reach, without
// passing through it, a state from which it cannot be reached: those get no
// passage time, and only those among them that can reach it need a solve for
// the probability; every other state reaches it surely.
TargetAnalysis FindTarget(const MarkovChain& chain, int32_t target, ErrorBound* bound,
                          RunControl& run) {
  const int32_t n = chain.StateCount();
  const Predecessors predecessors = FindPredecessors(chain);
  const std::vector<uint8_t> reaches = StatesReaching(predecessors, {target}, -1, run);
  std::vector<int32_t> cannot;
  for (int32_t s = 0; s < n; ++s)
    if (!reaches[static_cast<size_t>(s)]) cannot.push_back(s);
  const std::vector<uint8_t> unsure = StatesReaching(predecessors, cannot, target, run);
  run.Progress(kAbsorptionDone, 1.0, 0.2);

  TargetAnalysis t;
  t.target = target;
  t.hitting.assign(static_cast<size_t>(n), 0.0);
  t.passage.assign(static_cast<size_t>(n), std::nullopt);
  std::vector<uint8_t> solveHitting(static_cast<size_t>(n), 0), solvePassage(static_cast<size_t>(n), 0);
  for (int32_t s = 0; s < n; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (s == target) {
      t.hitting[i] = 1.0;
      t.passage[i] = 0.0;
    } else if (!unsure[i]) {
      t.hitting[i] = 1.0;
      solvePassage[i] = 1;
    } else if (reaches[i]) {
      solveHitting[i] = 1;
    }
  }

  // Probabilities: what the unsure states pass to states whose value is known.
  std::vector<double> h;
  for (int32_t s = 0; s < n; ++s) {
    if (!solveHitting[static_cast<size_t>(s)]) continue;
    double b = 0.0;
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a) {
      const size_t j = static_cast<size_t>(chain.Target(a));
      if (!solveHitting[j]) b += chain.Weight(a) * t.hitting[j];
    }
    h.push_back(b);
  }
  const LeavingBounds hittingBounds = SolveLeavingSet(chain, solveHitting, 1, -1, h, run);
  bound->probability = std::max(bound->probability, hittingBounds.probability);
  run.Progress(kAbsorptionDone, 1.0, 0.6);

  // Passage times: one step, plus the expected time from where it leads.
  std::vector<double> m;
  for (int32_t s = 0; s < n; ++s)
    if (solvePassage[static_cast<size_t>(s)]) m.push_back(1.0);
  const LeavingBounds passageBounds = SolveLeavingSet(chain, solvePassage, 1, 0, m, run);
  bound->steps = std::max(bound->steps, passageBounds.steps);

  size_t hi = 0, mi = 0;
  for (int32_t s = 0; s < n; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (solveHitting[i]) t.hitting[i] = std::clamp(h[hi++], 0.0, 1.0);
    if (solvePassage[i]) t.passage[i] = m[mi++];
  }
  return t;
}

// Refuses, before any solve, a chain whose absorption probabilities (a row
// per transient state, a column per closed class) would pass the limit.
void CheckAbsorptionTableSize(const ChainAnalysis& out, const RunControl& run) {
  int64_t rows = 0;
  for (const ChainClass& cls : out.classes)
    if (!cls.closed) rows += static_cast<int64_t>(cls.states.size());
  const int64_t columns = static_cast<int64_t>(out.closedClasses.size());
  if (rows > 0 && columns > run.MaxAbsorptionEntries() / rows)
    throw AnalysisTooLarge(rows, columns, run.MaxAbsorptionEntries());
}

// The classes of an earlier analysis of a chain with the same classes.
void TakeClasses(const ChainAnalysis& from, ChainAnalysis& out) {
  out.classes = from.classes;
  out.classOf = from.classOf;
  out.closedClasses = from.closedClasses;
  out.irreducible = from.irreducible;
  out.aperiodic = from.aperiodic;
  out.absorbing = from.absorbing;
}

ChainAnalysis Analyze(const MarkovChain& chain, std::optional<int32_t> target, RunControl& run,
                      const ChainAnalysis* classesOf) {
  ChainAnalysis out;
  std::vector<int32_t> periods;
  run.Progress(0.0, 1.0, 0.0);
  if (classesOf)
    TakeClasses(*classesOf, out);
  else
    FindClasses(chain, out, periods, run);
  CheckAbsorptionTableSize(out, run);
  run.Progress(0.0, kClassesDone, 1.0);
  FindStationary(chain, out, run);
  double stepsError = 0.0;
  FindAbsorption(chain, out, &stepsError, run);
  FindAbsorptionVariance(chain, out, stepsError, run);
  FindLimit(chain, out);
  run.Progress(kStationaryDone, kAbsorptionDone, 1.0);
  if (target) out.target = FindTarget(chain, *target, &out.bound, run);
  run.Progress(0.0, 1.0, 1.0);
  return out;
}

}  // namespace

double ChainAnalysis::Absorption(int32_t state, int32_t closed) const {
  const int32_t row = transientRow[static_cast<size_t>(state)];
  if (row < 0) return closedClasses[static_cast<size_t>(closed)] == classOf[static_cast<size_t>(state)] ? 1.0 : 0.0;
  return transientAbsorption[static_cast<size_t>(row) * closedClasses.size() + static_cast<size_t>(closed)];
}

std::optional<std::vector<double>> ClassPassageTimes(const MarkovChain& chain,
                                                     const ChainAnalysis& a, int32_t closed,
                                                     const AnalysisControl& control) {
  const ChainClass& cls =
      a.classes[static_cast<size_t>(a.closedClasses[static_cast<size_t>(closed)])];
  const size_t n = cls.states.size();
  std::vector<double> pi;
  for (const int32_t s : cls.states) {
    const double p = *a.stationary[static_cast<size_t>(s)];
    if (std::isnan(p)) return std::nullopt;
    pi.push_back(p);
  }
  RunControl run(control);
  try {
    std::vector<double> times(1, 0.0), columnBound;
    if (n > 1) {
      std::vector<int32_t> local(static_cast<size_t>(chain.StateCount()), -1);
      times = DensePassageTimes(chain, cls.states, pi, local, run, &columnBound);
      for (size_t j = 0; j < n; ++j)
        if (!(columnBound[j] <= kStepsTolerance))
          std::fill_n(times.begin() + static_cast<std::ptrdiff_t>(j * n), n, std::nan(""));
    }
    for (size_t j = 0; j < n; ++j)
      times[j * n + j] = *a.recurrence[static_cast<size_t>(cls.states[j])];
    return times;
  } catch (const AnalysisCancelled&) {
    return std::nullopt;
  }
}

bool SameClasses(const MarkovChain& a, const MarkovChain& b) {
  const int32_t n = a.StateCount();
  if (n != b.StateCount() || a.SuccessorArcCount() != b.SuccessorArcCount()) return false;
  for (int32_t s = 0; s < n; ++s) {
    if (a.RowStart(s + 1) != b.RowStart(s + 1) ||
        a.StaysWithPositiveProbability(s) != b.StaysWithPositiveProbability(s))
      return false;
  }
  for (int64_t arc = 0; arc < a.SuccessorArcCount(); ++arc)
    if (a.Target(arc) != b.Target(arc)) return false;
  return true;
}

std::optional<ChainAnalysis> AnalyzeChain(const MarkovChain& chain, std::optional<int32_t> target,
                                          const AnalysisControl& control,
                                          const ChainAnalysis* classesOf) {
  if (target && (*target < 0 || *target >= chain.StateCount()))
    throw std::invalid_argument("AnalyzeChain: the target is not a state of the chain");
  if (!chain.IsValid()) return std::nullopt;
  RunControl run(control);
  try {
    return Analyze(chain, target, run, classesOf);
  } catch (const AnalysisCancelled&) {
    return std::nullopt;
  }
}
