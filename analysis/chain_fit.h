#pragma once

#include <cstdint>
#include <vector>

// The chain that explains observed sequences of states: maximum likelihood
// (each transition's count over its row's total), or with Laplace smoothing
// a pseudo-count added to every transition between the states seen.

struct FitOptions {
  // The pseudo-count A added to each transition of a row that has
  // observations, over every state seen: (n_ij + A) / (n_i + A S).
  double smoothing = 0.0;
  // The level of the confidence intervals, in (0, 1).
  double confidence = 0.95;
  // Whether the states that begin the most sequences become initial.
  bool initial = true;
};

struct FittedTransition {
  int32_t to;
  int64_t count;
  double estimate;
  // sqrt(n_i p (1 - p)) / (n_i + A S): the normal approximation of the
  // multinomial, sqrt(p (1 - p) / n_i) without smoothing.
  double standardError;
  // estimate -+ z standardError, clamped to [0, 1].
  double low;
  double high;
};

struct FittedRow {
  int64_t total = 0;  // observed transitions out of the state, itself included
  // By target state; the state itself included. Without smoothing only the
  // transitions seen, with it every state seen.
  std::vector<FittedTransition> transitions;
};

struct FittedChain {
  int32_t states = 0;
  double z = 0.0;  // the normal quantile of (1 + confidence) / 2
  std::vector<FittedRow> rows;
  std::vector<int64_t> starts;  // sequences that begin in each state
  std::vector<bool> initial;    // by state
  std::vector<int32_t> unleft;  // states without an outgoing observation, in order
  int64_t transitionsSeen = 0;
};

// `sequences` hold state numbers below `states`. The options must be valid
// (smoothing at least 0 and finite, confidence strictly between 0 and 1).
FittedChain FitChain(int32_t states, const std::vector<std::vector<int32_t>>& sequences,
                     const FitOptions& options);

// The p-quantile of the standard normal distribution, for 0 < p < 1, to a few
// units in the last place.
double NormalQuantile(double p);
