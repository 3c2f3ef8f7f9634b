#pragma once

#include <cstddef>

#include <QList>
#include <QPointF>

// The points of one curve to draw, (step, value) for steps 0..count-1, where
// step k's value is values[k * stride]. Up to 2 * buckets + 2 points: a curve
// with more steps keeps, for each of `buckets` runs of neighbouring steps,
// its lowest and its highest point in step order (and the first and last
// steps), so that no peak is lost however many steps there are. Values that
// are not finite are left out.
QList<QPointF> DecimateCurve(const double* values, size_t stride, size_t count, size_t buckets);
