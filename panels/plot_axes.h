#pragma once

#include <cstdint>

#include <QString>

// The range of an axis and its ticks: at low + k * interval for k = 0, 1, …
// up to high, labelled with `format` (a printf format of one double).
struct AxisScale {
  double low = 0;
  double high = 1;
  double interval = 1;
  QString format = QStringLiteral("%.0f");
};

// The smallest of 1, 2 and 5 times a power of ten that is at least `least`;
// 1 for anything that is not a positive number.
double CleanInterval(double least);

// The axis of the steps 0..steps: ticks at whole steps only, at most
// `maxIntervals` of them (at least one), so that no two labels are alike.
AxisScale StepScale(int32_t steps, int maxIntervals);

// The axis of the values lowest..highest (the finite values drawn; a range
// with lowest > highest when there are none). Values within `kRounding` of
// [0, 1] are probabilities that rounding moved: the axis then stays within
// [0, 1]. Otherwise it reaches from 0, or from below it, to the highest
// value. Ticks at multiples of a clean interval, at most `maxIntervals` of
// them.
AxisScale ValueScale(double lowest, double highest, int maxIntervals);

inline constexpr double kRounding = 1e-9;
