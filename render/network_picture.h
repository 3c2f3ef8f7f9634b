#pragma once

#include <QImage>

#include "net_draw.h"

// The picture Copy puts beside the network: what `drawing` shows (nodes,
// arcs, labels as switched, and the selection marks it holds, if any) on
// white, one pixel per logical unit, trimmed to what was drawn with a small
// margin. A drawing wider or taller than kMaxPictureSide units is scaled
// down to that size. An empty network gives a null image.
inline constexpr int kMaxPictureSide = 4096;
QImage PaintNetworkPicture(const NetworkDrawing& drawing);
