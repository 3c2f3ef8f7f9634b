#include "geometry.h"

namespace {

// (s + t) / 2 − (s − t) / 10 of one axis, each sum and difference wrapped to
// 32 bits before it is divided, as 32-bit arithmetic has always done.
int32_t LabelAxis(int32_t s, int32_t t) {
  const int32_t half = WrapToInt32(int64_t{s} + t) / 2;
  const int32_t tenth = WrapToInt32(int64_t{s} - t) / 10;
  return WrapToInt32(int64_t{half} - tenth);
}

}  // namespace

CPoint ArcLabelPoint(CPoint s, CPoint t) {
  return {LabelAxis(s.x, t.x), LabelAxis(s.y, t.y)};
}

CRect ArcHitBox(CPoint s, CPoint t) {
  const CPoint l = ArcLabelPoint(s, t);
  return {WrapToInt32(int64_t{l.x} - 30), WrapToInt32(int64_t{l.y} - 30),
          WrapToInt32(int64_t{l.x} + 30), WrapToInt32(int64_t{l.y} + 30)};
}

int Cp932Length(std::string_view utf8) {
  int length = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      ++length;
      ++i;
      continue;
    }
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t cp = lead & (0x3F >> extra);
    size_t j = i + 1;
    for (; j < utf8.size() && j <= i + extra; ++j) cp = (cp << 6) | (utf8[j] & 0x3F);
    i = j;
    length += (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2;
  }
  return length;
}
