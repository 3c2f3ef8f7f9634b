#include "plot_axes.h"

#include <algorithm>
#include <cmath>

namespace {

// Room for the error of the divisions below: a value a hair above a tick
// does not take the next one.
constexpr double kSlack = 1e-9;

// Labels that tell every multiple of `interval` apart, in the fewest digits.
QString LabelFormat(double interval, double largest) {
  if (interval >= 1) return largest < 1e7 ? QStringLiteral("%.0f") : QStringLiteral("%.3g");
  const int decimals = static_cast<int>(std::ceil(-std::log10(interval) - kSlack));
  if (decimals <= 6) return QStringLiteral("%.%1f").arg(decimals);
  return QStringLiteral("%.3g");
}

// The largest of 1, 2 and 5 times a power of ten that is at most `most`
// (a positive number).
double LargestCleanUpTo(double most) {
  const double power = std::pow(10.0, std::floor(std::log10(most)));
  for (const double m : {5.0, 2.0})
    if (m * power <= most * (1 + kSlack)) return m * power;
  return power;
}

}  // namespace

double CleanInterval(double least) {
  if (!(least > 0) || !std::isfinite(least)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= least * (1 - kSlack)) return m * power;
  return 10 * power;
}

AxisScale StepScale(int32_t steps, int maxIntervals) {
  AxisScale scale;
  scale.high = std::max(steps, 1);
  // Clean intervals from 1 up are whole numbers, so every tick is a step.
  scale.interval = std::max(1.0, CleanInterval(scale.high / std::max(maxIntervals, 1)));
  // However little room there is, a tick besides the one at 0.
  if (scale.interval > scale.high) scale.interval = LargestCleanUpTo(scale.high);
  scale.format = LabelFormat(scale.interval, scale.high);
  return scale;
}

AxisScale ValueScale(double lowest, double highest, int maxIntervals) {
  const bool any = lowest <= highest;
  const bool probabilities = !any || (lowest >= -kRounding && highest <= 1 + kRounding);
  double low = 0, high = 1;
  if (any) {
    low = probabilities ? 0.0 : std::min(lowest, 0.0);
    high = probabilities ? std::min(highest, 1.0) : std::max(highest, 0.0);
  }
  // Nothing but zeros (or values too small to divide): the whole of [0, 1].
  if (!(high - low > 1e-300)) {
    low = 0;
    high = 1;
  }
  AxisScale scale;
  scale.interval = CleanInterval((high - low) / std::max(maxIntervals, 1));
  scale.low = std::floor(low / scale.interval + kSlack) * scale.interval;
  scale.high = std::ceil(high / scale.interval - kSlack) * scale.interval;
  if (probabilities) scale.high = std::min(scale.high, 1.0);
  scale.format = LabelFormat(scale.interval, std::max(std::fabs(scale.low), scale.high));
  return scale;
}
