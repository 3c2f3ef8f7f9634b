// The About command's version line.
#include <QLocale>
#include <clocale>
#include <string>

#include "about_dlg.h"
#include "app_test_support.h"
#include "command_ids.h"

namespace {

TEST_F(AppTest, AboutShowsTheVersionWithAPointInEveryLocale) {
  CMainFrame& frame = Start();
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma where installed
  QLocale::setDefault(QLocale(QLocale::German));
  QString shown;
  m_prompts.dialogRunner = [&](QDialog& dialog) {
    auto* about = qobject_cast<CAboutDlg*>(&dialog);
    if (about) shown = about->m_versionText;
    return QDialog::Accepted;
  };
  frame.ExecuteCommand(ID_APP_ABOUT);
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(shown, QStringLiteral("Wendrel Version 1.02"));
}

}  // namespace
