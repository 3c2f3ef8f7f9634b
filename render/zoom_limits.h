#pragma once

#include <cstdint>

// The drawing area scaled by a zoom factor: each side times the factor,
// truncated toward zero. Formed in doubles from the unsigned sizes of the
// settings, so that no size or factor (however large, or not a number) can
// overflow an integer on the way.
struct ScaledExtent {
  double width = 0;
  double height = 0;
};
ScaledExtent ScaleDocSize(uint32_t width, uint32_t height, double zoom);

// A zoom factor is accepted only while each side of the scaled drawing area
// stays within these many pixels. "+25%" tests only the upper limit, "-20%"
// only the lower one, the free zoom and `wendrel-cli render` both.
inline constexpr double kMinScaledSide = 2;
inline constexpr double kMaxScaledSide = 32767;
enum class ZoomLimit { Lower, Upper, Both };
bool WithinZoomLimits(const ScaledExtent& scaled, ZoomLimit which);
