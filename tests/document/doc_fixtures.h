#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>

#include "document_host.h"
#include "network.h"

// Bytes from text such as "66 00 00 00".
inline QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Little-endian pieces for building files by hand.
struct Bytes {
  QByteArray data;
  Bytes& I32(int32_t v) {
    data.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& U16(uint16_t v) {
    data.append(reinterpret_cast<const char*>(&v), 2);
    return *this;
  }
  Bytes& F64(double v) {
    data.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  Bytes& Raw(const QByteArray& b) {
    data.append(b);
    return *this;
  }
  // A short code page 932 (or ASCII) string with its one-byte prefix.
  Bytes& Str(const QByteArray& s) {
    data.append(static_cast<char>(s.size()));
    data.append(s);
    return *this;
  }
};

// Records what the document asks of its window.
class FakeHost : public IDocumentHost {
 public:
  CRect GetMainWindowRect() const override { return rect; }
  void ResizeMainWindow(int width, int height) override { resizes.push_back({width, height}); }

  CRect rect{10, 20, 630, 520};
  std::vector<std::pair<int, int>> resizes;
};

inline NodeHandle AddNode(CNetwork& net, int32_t kind, CPoint pos, const std::string& name) {
  CNetNode n;
  n.m_kind = kind;
  n.m_pos = pos;
  n.m_name = name;
  return net.AddNode(n);
}

inline ArcHandle AddArc(CNetwork& net, NodeHandle from, NodeHandle to, double prob,
                        const std::string& var = "", int32_t color = 0) {
  CNetArc a;
  a.m_prob = prob;
  a.m_var = var;
  a.m_color = color;
  return net.AddArc(a, from, to).first;
}
