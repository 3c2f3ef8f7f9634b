#pragma once

#include <QString>

// The program's texts are UTF-8 literals in the texts headers; this turns
// one into a QString for the widgets, in the interface language: the marked
// texts (QT_TRANSLATE_NOOP("Wendrel", ...)) come out translated when a
// translation is loaded (ui_language.h), every other text as it is written.
QString TranslatedText(const char* utf8);

inline QString Text(const char* utf8) {
  return TranslatedText(utf8);
}
