/*
 * Thins a curve in one pass over its values: a short curve is taken point for point, a longer one
 * is cut into runs of steps, each reduced to its extremes.
 */
#include "plot_decimation.h"

#include <cmath>

QList<QPointF> DecimateCurve(const double* values, size_t stride, size_t count, size_t buckets) {
  const auto value = [values, stride](size_t k) { return values[k * stride]; };
  QList<QPointF> points;
  const auto add = [&points](size_t k, double v) {
    points.append(QPointF(static_cast<double>(k), v));
  };
  // Past this branch there are more than 2 * buckets inner steps, so count - 2 cannot wrap, no run
  // is empty and nothing divides by zero.
  if (buckets == 0 || count <= 2 * buckets + 2) {
    points.reserve(static_cast<qsizetype>(count));
    for (size_t k = 0; k < count; ++k) {
      const double v = value(k);
      if (std::isfinite(v)) add(k, v);
    }
    return points;
  }
  points.reserve(static_cast<qsizetype>(2 * buckets + 2));
  const double first = value(0);
  if (std::isfinite(first)) add(0, first);
  // Steps 1 .. count-2 in `buckets` runs; the ends are kept as they are.
  const size_t inner = count - 2;
  for (size_t b = 0; b < buckets; ++b) {
    // Each run ends where the next begins, so no inner step is lost or taken twice: 12 steps in 4
    // buckets give 1-2, 3-5, 6-7 and 8-10.
    const size_t begin = 1 + b * inner / buckets;
    const size_t end = 1 + (b + 1) * inner / buckets;
    size_t lowAt = 0, highAt = 0;
    double low = 0, high = 0;
    bool any = false;
    for (size_t k = begin; k < end; ++k) {
      const double v = value(k);
      if (!std::isfinite(v)) continue;
      if (!any || v < low) low = v, lowAt = k;
      if (!any || v > high) high = v, highAt = k;
      any = true;
    }
    if (!any) continue;
    if (lowAt == highAt) {
      add(lowAt, low);
    } else if (lowAt < highAt) {
      add(lowAt, low);
      add(highAt, high);
    } else {
      add(highAt, high);
      add(lowAt, low);
    }
  }
  const double last = value(count - 1);
  if (std::isfinite(last)) add(count - 1, last);
  return points;
}
