#pragma once

#include <cstdint>
#include <string_view>

// Logical coordinates: integer document units, x to the right, y downward.
struct CPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

// (left, top, right, bottom). A point is inside when left <= x < right and
// top <= y < bottom: the right and bottom edges are excluded.
struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool Contains(CPoint p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

// Coordinates are 32-bit and the geometry has always been computed in 32-bit
// arithmetic, which wraps around near the ends of the range. The sums are
// formed in 64 bits and brought back with this two's-complement wrap, so that
// a position near the ends gives the same (wrapped) shape as it always has,
// without relying on signed overflow.
constexpr int32_t WrapToInt32(int64_t v) {
  return static_cast<int32_t>(v);
}

// Where an arc's label starts: one tenth of the distance past the middle,
// toward the target, in truncating integer arithmetic.
CPoint ArcLabelPoint(CPoint s, CPoint t);

// The 60 x 60 square around the label point in which a click selects the arc.
CRect ArcHitBox(CPoint s, CPoint t);

// Length of a UTF-8 text as stored in code page 932: one byte for ASCII and
// half-width katakana (U+FF61..U+FF9F), two for every other character.
int Cp932Length(std::string_view utf8);
