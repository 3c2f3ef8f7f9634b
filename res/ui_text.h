#pragma once

#include <QString>

// The program's texts are UTF-8 literals in the texts headers; this turns
// one into a QString for the widgets.
inline QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}
