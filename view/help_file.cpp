#include "help_file.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

namespace {

QString HelpFilePathWithSuffix(const QString& programPath, QLatin1String suffix) {
  const qsizetype slash = programPath.lastIndexOf(QLatin1Char('/'));
  const QString dir = programPath.left(slash + 1);
  QString name = programPath.mid(slash + 1);
  if (name.isEmpty()) return {};
  // A leading dot marks a hidden file, not an extension: ".wendrel" keeps its name.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  return dir + name + suffix + QStringLiteral(".chm");
}

bool IsFile(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace

QString HelpFilePath(const QString& programPath) {
  return HelpFilePathWithSuffix(programPath, QLatin1String(""));
}

QString HelpFilePath(const QString& programPath, UiLanguage language) {
  return language == UiLanguage::English ? HelpFilePathWithSuffix(programPath, QLatin1String("_en"))
                                         : HelpFilePath(programPath);
}

void OpenHelpFileFor(const QString& programPath, const std::function<bool(const QUrl&)>& open,
                     UiLanguage language) {
  QString path = HelpFilePath(programPath, language);
  if (!IsFile(path)) path = HelpFilePath(programPath);
  if (!IsFile(path)) return;
  // The path goes to the handler as a file URL, never through a command line,
  // so no character of it can change what is run. The handler's result is not
  // examined: a missing viewer ends the command as quietly as a missing file.
  open(QUrl::fromLocalFile(path));
}

void OpenHelpFile() {
  OpenHelpFileFor(
      QCoreApplication::applicationFilePath(),
      [](const QUrl& url) { return QDesktopServices::openUrl(url); }, CurrentUiLanguage());
}
