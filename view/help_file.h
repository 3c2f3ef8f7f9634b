#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The help file is a compiled HTML help file that lies next to the program and
// carries the program file's base name: /usr/bin/wendrel -> /usr/bin/wendrel.chm.
// An extension of the program file is replaced (wendrel.bin -> wendrel.chm).
// An empty result means that no help file name can be formed.
QString HelpFilePath(const QString& programPath);

// Opens the help file of the running program with the desktop's handler for
// its type. A missing file or a missing viewer ends the command silently.
void OpenHelpFile();

// The same for a given program path and a given way of opening a URL; the
// opener is called only for a help file that exists.
void OpenHelpFileFor(const QString& programPath, const std::function<bool(const QUrl&)>& open);
