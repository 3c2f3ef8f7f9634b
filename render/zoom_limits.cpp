/*
 * Computes the size a zoom would give the drawing area and tests it against the limits, which are
 * themselves accepted.
 */
#include "zoom_limits.h"

#include <cmath>

ScaledExtent ScaleDocSize(uint32_t width, uint32_t height, double zoom) {
  return {std::trunc(double(width) * zoom), std::trunc(double(height) * zoom)};
}

bool WithinZoomLimits(const ScaledExtent& s, ZoomLimit which) {
  // Written so that a NaN side fails every test it meets.
  const bool lowOk = s.width >= kMinScaledSide && s.height >= kMinScaledSide;
  const bool highOk = s.width <= kMaxScaledSide && s.height <= kMaxScaledSide;
  switch (which) {
    case ZoomLimit::Lower:
      return lowOk;
    case ZoomLimit::Upper:
      return highOk;
    case ZoomLimit::Both:
      return lowOk && highOk;
  }
  // Reached only when `which` holds none of the three enumerators.
  return false;
}
