/*
 * Fits a Markov chain to observed state sequences. One pass over the sequences tallies start
 * states, transition counts and row totals. A second pass over the rows turns those tallies into
 * probabilities with standard errors and clamped confidence bounds, all sharing one normal
 * quantile computed up front. The initial states are picked last, from the finished start tallies.
 */
#include "chain_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

double NormalQuantile(double p) {
  // The upper half by symmetry: 1 - p is exact there, and the refinement
  // below then works on a tail that erfc gives to full precision.
  if (p > 0.5) return -NormalQuantile(1 - p);
  // Acklam's rational approximation (relative error below 1.2e-9), then one
  // step of Halley's method on the exact distribution function, which
  // brings it to the precision of erfc.
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  constexpr double kLow = 0.02425;
  double x;
  // Only p up to 0.5 arrives here, so a lower-tail and a central formula suffice; the upper tail
  // has been mirrored away.
  if (p < kLow) {
    const double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else {
    const double q = p - 0.5, r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }
  for (int step = 0; step < 2; ++step) {
    const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
    // The error divided by the normal density at x is the Newton step; the divisor in the next
    // line adds the curvature term that makes it Halley's.
    const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
    x -= u / (1 + x * u / 2);
  }
  return x;
}

FittedChain FitChain(int32_t states, const std::vector<std::vector<int32_t>>& sequences,
                     const FitOptions& options) {
  FittedChain fit;
  fit.states = states;
  const size_t n = static_cast<size_t>(states);
  fit.rows.resize(n);
  fit.starts.assign(n, 0);
  fit.initial.assign(n, false);
  // A two-sided level leaves half the remainder in each tail: 0.95 asks for the 0.975 quantile,
  // about 1.96.
  fit.z = NormalQuantile((1 + options.confidence) / 2);

  // The counts of each row by target, in the order the targets are first
  // seen from it; sorted by target below.
  std::vector<std::unordered_map<int32_t, int64_t>> counts(n);
  for (const std::vector<int32_t>& sequence : sequences) {
    if (sequence.empty()) continue;
    ++fit.starts[static_cast<size_t>(sequence.front())];
    // Pairs are formed within one sequence only. A sequence of one state counts as a start but
    // adds no transition.
    for (size_t k = 1; k < sequence.size(); ++k) {
      ++counts[static_cast<size_t>(sequence[k - 1])][sequence[k]];
      ++fit.rows[static_cast<size_t>(sequence[k - 1])].total;
      ++fit.transitionsSeen;
    }
  }

  const double a = options.smoothing;
  const double s = static_cast<double>(states);
  for (size_t i = 0; i < n; ++i) {
    FittedRow& row = fit.rows[i];
    // Smoothing does not fill a row without observations: it keeps no transitions and is listed in
    // unleft. Without smoothing its denominator would be 0.
    if (row.total == 0) {
      fit.unleft.push_back(static_cast<int32_t>(i));
      continue;
    }
    const double total = static_cast<double>(row.total);
    const double denominator = total + a * s;
    const auto add = [&](int32_t to, int64_t count) {
      // With counts 3 and 1 and two states, no smoothing gives the first 3/4 = 0.75; a
      // pseudo-count of 1 gives (3 + 1) / (4 + 2) = 0.667.
      const double p = (static_cast<double>(count) + a) / denominator;
      const double se = std::sqrt(total * p * (1 - p)) / denominator;
      row.transitions.push_back({to, count, p, se, std::clamp(p - fit.z * se, 0.0, 1.0),
                                 std::clamp(p + fit.z * se, 0.0, 1.0)});
    };
    if (a > 0) {
      for (int32_t j = 0; j < states; ++j) {
        const auto it = counts[i].find(j);
        add(j, it == counts[i].end() ? 0 : it->second);
      }
    } else {
      // The hash map's iteration order is unspecified, so the pairs are sorted to make the output
      // deterministic.
      std::vector<std::pair<int32_t, int64_t>> seen(counts[i].begin(), counts[i].end());
      std::sort(seen.begin(), seen.end());
      for (const auto& [to, count] : seen) add(to, count);
    }
  }

  if (options.initial) {
    const int64_t most = n ? *std::max_element(fit.starts.begin(), fit.starts.end()) : 0;
    // Ties all become initial: starts of 2, 0, 2 mark states 0 and 2. Without any non-empty
    // sequence, none is marked.
    for (size_t i = 0; i < n; ++i) fit.initial[i] = most > 0 && fit.starts[i] == most;
  }
  return fit;
}
