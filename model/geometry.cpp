#include "geometry.h"

CPoint ArcLabelPoint(CPoint s, CPoint t) {
  return {(s.x + t.x) / 2 - (s.x - t.x) / 10, (s.y + t.y) / 2 - (s.y - t.y) / 10};
}

CRect ArcHitBox(CPoint s, CPoint t) {
  const CPoint l = ArcLabelPoint(s, t);
  return {l.x - 30, l.y - 30, l.x + 30, l.y + 30};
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
