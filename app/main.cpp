#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "texts_app.h"
#include "ui_language.h"
#include "wendrel_app.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QApplication::setOrganizationName(QString::fromUtf8(app_text::kOrganization));
  QApplication::setApplicationName(QString::fromUtf8(app_text::kAppName));
  QApplication::setDesktopFileName(QStringLiteral("wendrel"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/wendrel.svg")));

  // The program speaks Japanese unless the user's language prefers English
  // (ui_language.h); Qt's own dialogs speak the same language, Japanese when
  // their translation is installed and English as they are written.
  QTranslator qtTexts;
  SetUiLanguage(SystemUiLanguage());
  if (CurrentUiLanguage() == UiLanguage::Japanese) {
    if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QApplication::installTranslator(&qtTexts);
  }

  CWendrelApp app;
  if (!app.InitInstance(QApplication::arguments().mid(1))) return app.GetExitCode();
  return QApplication::exec();
}
