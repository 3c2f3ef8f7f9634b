#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "ui_language.h"

// The help file is a compiled HTML help file that lies next to the program and
// carries the program file's base name: /usr/bin/wendrel -> /usr/bin/wendrel.chm.
// An extension of the program file is replaced (wendrel.bin -> wendrel.chm).
// An empty result means that no help file name can be formed.
QString HelpFilePath(const QString& programPath);
// The manual in `language`: the English one carries "_en" after the base
// name (/usr/bin/wendrel_en.chm), the Japanese one is the file above.
QString HelpFilePath(const QString& programPath, UiLanguage language);

// Opens the help file of the running program, in the interface's language,
// with the desktop's handler for its type. Without an English manual the
// Japanese one is opened. A missing file or a missing viewer ends the command
// silently.
void OpenHelpFile();

// The same for a given program path, interface language and way of opening a
// URL; the opener is called only for a help file that exists.
void OpenHelpFileFor(const QString& programPath, const std::function<bool(const QUrl&)>& open,
                     UiLanguage language = UiLanguage::Japanese);
