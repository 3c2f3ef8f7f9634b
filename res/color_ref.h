#pragma once

#include <cstdint>

#include <QColor>

// Colours as the network records and files keep them: 0x00BBGGRR, red in
// the low byte.
inline QColor ColorFromRef(uint32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

inline uint32_t RefFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<uint32_t>(rgb.red()) | static_cast<uint32_t>(rgb.green()) << 8 |
         static_cast<uint32_t>(rgb.blue()) << 16;
}
