#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QDialog>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "main_frame.h"
#include "user_prompts.h"
#include "wendrel_app.h"

// Answers questions from a script and remembers everything it was shown.
class ScriptedPrompts : public IUserPrompts {
 public:
  std::deque<Answer> answers;     // for AskYesNoCancel, in order
  std::deque<QString> saveNames;  // for GetSaveFileName; empty: cancel
  std::deque<QString> openNames;  // for GetOpenFileName; empty: cancel
  // For GetFileName: the file and the filter chosen; an empty file cancels,
  // an empty filter keeps the one offered first.
  std::deque<std::pair<QString, QString>> fileNames;
  struct FileDialog {
    bool save;
    QString caption, start;
    QStringList filters;
    QString filter;  // the one offered first
  };
  std::vector<FileDialog> fileDialogs;
  QStringList questions, errors, informations, warnings;
  int saveDialogs = 0;
  // Runs each modal dialog instead of showing it; without one, a dialog is
  // cancelled.
  std::function<int(QDialog&)> dialogRunner;
  QStringList dialogClasses;
  // Whether a window could reach a user (a display is there).
  bool reachable = true;

  Answer AskYesNoCancel(QWidget*, const QString& text) override {
    questions.append(text);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return Answer::Cancel;
    }
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int RunDialog(QDialog& dialog) override {
    dialogClasses.append(QString::fromLatin1(dialog.metaObject()->className()));
    return dialogRunner ? dialogRunner(dialog) : QDialog::Rejected;
  }
  void ShowError(QWidget*, const QString& text) override { errors.append(text); }
  void ShowInformation(QWidget*, const QString& text) override { informations.append(text); }
  void ShowWarning(QWidget*, const QString& text) override { warnings.append(text); }
  QString GetFileName(QWidget*, bool save, const QString& caption, const QString& start,
                      const QStringList& filters, QString* filter) override {
    fileDialogs.push_back({save, caption, start, filters, *filter});
    if (fileNames.empty()) return {};
    auto [name, chosen] = fileNames.front();
    fileNames.pop_front();
    if (!chosen.isEmpty()) *filter = chosen;
    return name;
  }
  QString GetOpenFileName(QWidget*, const QString&) override { return Next(openNames); }
  bool CanReachUser() const override { return reachable; }
  QString GetSaveFileName(QWidget*, const QString&) override {
    ++saveDialogs;
    return Next(saveNames);
  }

 private:
  static QString Next(std::deque<QString>& names) {
    if (names.empty()) return {};
    QString name = names.front();
    names.pop_front();
    return name;
  }
};

// An application with scripted prompts and settings in a temporary folder,
// started as with no command line unless a test starts it otherwise.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
  }
  void TearDown() override { m_app.reset(); }

  std::unique_ptr<QSettings> NewSettings() const {
    return std::make_unique<QSettings>(SettingsPath(), QSettings::IniFormat);
  }
  QString SettingsPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
  QString TempPath(const QString& name) const { return m_dir.filePath(name); }

  // Starts with no arguments and returns the frame, recording commands.
  CMainFrame& Start() {
    EXPECT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = m_app->GetMainFrame();
    frame->SetCommandObserver([this](int id, bool ran) { m_commands.emplace_back(id, ran); });
    return *frame;
  }

  QTemporaryDir m_dir;
  ScriptedPrompts m_prompts;
  std::unique_ptr<CWendrelApp> m_app;
  std::vector<std::pair<int, bool>> m_commands;
};
