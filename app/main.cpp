#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "texts_app.h"
#include "wendrel_app.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QApplication::setOrganizationName(QString::fromUtf8(app_text::kOrganization));
  QApplication::setApplicationName(QString::fromUtf8(app_text::kAppName));
  QApplication::setDesktopFileName(QStringLiteral("wendrel"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/wendrel.svg")));

  // The program speaks Japanese whatever the desktop's language: so do Qt's
  // own dialogs when their translation is installed.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  CWendrelApp app;
  if (!app.InitInstance(QApplication::arguments().mid(1))) return app.GetExitCode();
  return QApplication::exec();
}
