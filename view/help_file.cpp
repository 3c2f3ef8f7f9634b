#include "help_file.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

QString HelpFilePath(const QString& programPath) {
  const qsizetype slash = programPath.lastIndexOf(QLatin1Char('/'));
  const QString dir = programPath.left(slash + 1);
  QString name = programPath.mid(slash + 1);
  if (name.isEmpty()) return {};
  // A leading dot marks a hidden file, not an extension: ".wendrel" keeps its name.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  return dir + name + QStringLiteral(".chm");
}

void OpenHelpFileFor(const QString& programPath, const std::function<bool(const QUrl&)>& open) {
  const QString path = HelpFilePath(programPath);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  // The path goes to the handler as a file URL, never through a command line,
  // so no character of it can change what is run. The handler's result is not
  // examined: a missing viewer ends the command as quietly as a missing file.
  open(QUrl::fromLocalFile(path));
}

void OpenHelpFile() {
  OpenHelpFileFor(QCoreApplication::applicationFilePath(),
                  [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}
