#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "markov_chain.h"

// What is reported is right to these, or not reported.
inline constexpr double kProbabilityTolerance = 1e-9;  // absolute
inline constexpr double kStepsTolerance = 1e-6;        // relative
// How far pi_i P_ij may be from pi_j P_ji, absolute, in a reversible class.
inline constexpr double kReversibleTolerance = 1e-12;

struct ErrorBound {
  double probability = 0.0;  // absolute
  double steps = 0.0;        // relative
};

// A communicating class: states that reach each other.
struct ChainClass {
  std::vector<int32_t> states;  // ascending state positions
  bool closed = false;          // no successor outside it
  int32_t period = 0;           // gcd of its cycle lengths; 0 without a cycle
};

// What is measured of a closed class beyond its stationary distribution pi.
struct ClosedClassMeasures {
  // Whether |pi_i P_ij - pi_j P_ji| <= kReversibleTolerance for every pair of
  // its states; empty when the error of pi leaves it undecided.
  std::optional<bool> reversible;
  // -sum_i pi_i sum_j P_ij ln P_ij (P_ii included), in nats per step; NaN
  // when it could not be had within kProbabilityTolerance absolute or
  // kStepsTolerance relative, whichever is larger.
  double entropyRate = std::numeric_limits<double>::quiet_NaN();

  // Why a measure below is not given.
  enum class Missing {
    None,           // it is given
    NotApplicable,  // a periodic class has no second eigenvalue below 1
    TooLarge,       // the class has more states than the dense methods take
    NotReversible,  // (the spectral measures) no bound holds that is known
    Inaccurate,     // not within its tolerance
  };
  // The Kemeny constant K = sum_j pi_j m_ij (m_ii = 0), the same for every
  // state i, in steps; within kStepsTolerance (relative).
  double kemeny = std::numeric_limits<double>::quiet_NaN();
  Missing kemenyMissing = Missing::Inaccurate;
  // For an aperiodic reversible class: the second largest modulus lambda*
  // of the eigenvalues of P, the spectral gap 1 - lambda*, both within
  // kSpectralTolerance times the gap (absolute), and the upper bound
  // ceil(ln(4 / pi_min) / (1 - lambda*)) on the number of steps after which
  // every start is within 1/4 of pi in total variation, taken from the
  // values at the far end of their bounds so that it stays one.
  double slem = std::numeric_limits<double>::quiet_NaN();
  double spectralGap = std::numeric_limits<double>::quiet_NaN();
  double mixingTimeBound = std::numeric_limits<double>::quiet_NaN();
  Missing spectralMissing = Missing::Inaccurate;
};

// How far the second eigenvalue modulus and the spectral gap may be off,
// relative to the gap.
inline constexpr double kSpectralTolerance = 1e-9;

// What is known about reaching one target state.
struct TargetAnalysis {
  int32_t target = -1;  // state position
  // Per state: the probability of ever reaching the target (1 at the target).
  std::vector<double> hitting;
  // Per state: the expected number of steps to reach it; empty where it is
  // reached with probability below 1 (decided from the graph, not from the
  // computed probability), 0 at the target itself.
  std::vector<std::optional<double>> passage;
};

// The analysis of a valid chain. Every per-state vector is indexed by state
// position (see MarkovChain::NodeIndex for the node each one is).
struct ChainAnalysis {
  // Ordered by their smallest state.
  std::vector<ChainClass> classes;
  // Per state: its position in `classes`.
  std::vector<int32_t> classOf;
  // Positions in `classes` of the closed classes, in order: the columns of
  // the absorption probabilities.
  std::vector<int32_t> closedClasses;

  bool irreducible = false;  // one class
  bool aperiodic = false;    // every closed class has period 1
  bool absorbing = false;    // every closed class is a single state

  // Per state: its stationary probability within its closed class; empty in
  // a class that is not closed.
  std::vector<std::optional<double>> stationary;
  // Per state: its mean recurrence time, 1 / its stationary probability;
  // empty in a class that is not closed, NaN where it could not be had
  // within kStepsTolerance (relative), infinite when too large for a double.
  std::vector<std::optional<double>> recurrence;
  // Per closed class, in the order of `closedClasses`.
  std::vector<ClosedClassMeasures> closedMeasures;
  // Per state: the long-run average of its probability from the starting
  // vector of the propagation.
  std::vector<double> limit;
  // Per state: the expected number of steps until it enters a closed class.
  std::vector<double> stepsToAbsorption;
  // Per state: the variance of that number of steps (0 in a closed class);
  // NaN where it could not be had within kStepsTolerance (relative), as is
  // stepsToAbsorption's own bound on it, infinite when too large for a
  // double. Left out of `bound`: each value is within the tolerance itself.
  std::vector<double> absorptionVariance;
  // Only with a target.
  std::optional<TargetAnalysis> target;

  // Bounds on the errors of every value reported: absolute on the
  // probabilities (stationary, limit, absorption, hitting), relative on the
  // numbers of steps. A value that could not be had within
  // kProbabilityTolerance or kStepsTolerance is NaN instead (and left out of
  // the bounds), as is one computed from it; a number of steps too large for
  // a double is infinite.
  ErrorBound bound;

  // The probability of ending in closed class `closed` (a position in
  // `closedClasses`) from `state`.
  double Absorption(int32_t state, int32_t closed) const;

  // Internal layout of the absorption probabilities: one row per transient
  // state, one column per closed class; states in closed classes need none.
  std::vector<int32_t> transientRow;  // per state, -1 in a closed class
  std::vector<double> transientAbsorption;
};

// How the caller steers a run: a flag it may raise from any thread to stop
// the run early, and a function told the fraction done now and then (called
// on the thread that runs the analysis).
struct AnalysisControl {
  const std::atomic<bool>* cancel = nullptr;
  std::function<void(double fraction)> progress;
  // The most absorption probabilities (transient states times closed
  // classes) a run may hold: a small file can describe a chain whose table
  // would not fit in memory. Above it the run throws AnalysisTooLarge.
  int64_t maxAbsorptionEntries = kDefaultMaxAbsorptionEntries;
  static constexpr int64_t kDefaultMaxAbsorptionEntries = 10'000'000;
  // The most states of a closed class whose Kemeny constant and second
  // eigenvalue are computed: they take its matrix dense, n^2 numbers and
  // some n^3 operations that cannot be interrupted. A larger class gets
  // them as Missing::TooLarge.
  int32_t maxDenseClass = kDefaultMaxDenseClass;
  static constexpr int32_t kDefaultMaxDenseClass = 500;
};

// A run refused because its absorption table would pass the limit.
struct AnalysisTooLarge : std::length_error {
  AnalysisTooLarge(int64_t rows, int64_t columns, int64_t limit)
      : std::length_error("the absorption table is too large"),
        rows(rows), columns(columns), limit(limit) {}
  int64_t rows;     // transient states
  int64_t columns;  // closed classes
  int64_t limit;
};

// The mean first-passage times within closed class `closed` (a position in
// `closedClasses`) of the analysis `a` of `chain`, over the class's states
// in order, column-major: entry (i, j) the expected number of steps from the
// i-th state to reach the j-th, and on the diagonal its mean recurrence time
// (as `recurrence`). NaN where not had within kStepsTolerance (relative).
// Takes the class dense: O(n^2) memory, O(n^3) time; runs as AnalyzeChain
// does, empty when cancelled or when the class's stationary distribution was
// not had.
std::optional<std::vector<double>> ClassPassageTimes(const MarkovChain& chain,
                                                     const ChainAnalysis& a, int32_t closed,
                                                     const AnalysisControl& control = {});

// Whether the classes of `a` are those of `b`: the same successors of every
// state in the same order, and the same states that may stay where they are.
// Chains that differ only in the probabilities of the same arcs (a parameter
// study) share them, so that an analysis of one can take its classes.
bool SameClasses(const MarkovChain& a, const MarkovChain& b);

// Analyses `chain`, with the target state `target` (a state position) when
// given. With `classesOf`, an analysis of a chain for which SameClasses holds,
// its classes are taken instead of being found again; the answer is the same. Empty when the chain has invalid states (it is not a Markov chain)
// or when the run was cancelled; throws AnalysisTooLarge past the control's
// limit. Runs on any thread; reads only `chain`.
std::optional<ChainAnalysis> AnalyzeChain(const MarkovChain& chain,
                                          std::optional<int32_t> target = std::nullopt,
                                          const AnalysisControl& control = {},
                                          const ChainAnalysis* classesOf = nullptr);
