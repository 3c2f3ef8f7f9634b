// The editor as a program of its own for the recovery tests: it starts as
// the editor starts (a file on the command line, or none), makes edits
// through the document, waits until the recovery copy of them is on disk,
// writes what a save would write at that moment to the file named by
// --side, and tells the test on its standard output:
//
//   copied DATA   the copy is at DATA and the side file is written
//
// Then it reads commands from standard input, one a line:
//
//   close-no      close the window, answering No to the save question
//   close-yes     close the window, answering Yes (a save to the document's
//                 path)
//
// and prints "closed" once the window is gone and "exit" as it returns from
// main. The test kills it with SIGKILL to play a crash. Options:
//
//   --side FILE   where to write the bytes of a save (needed for "copied")
//   --delay MS    the copy's delay (the editor's own by default)
//   --no-edit     no edit: nothing unsaved, nothing copied; says "ready"
#include <cstdio>
#include <string>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include "main_frame.h"
#include "recovery_copy.h"
#include "wendrel_app.h"

namespace {

void Line(const QString& text) {
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

// Answers the save question as the test said; shows nothing else.
class PeerPrompts : public CDialogPrompts {
 public:
  Answer answer = Answer::No;
  Answer AskYesNoCancel(QWidget*, const QString& text) override {
    Line(QStringLiteral("question ") + text.section(QLatin1Char('\n'), 0, 0));
    return answer;
  }
  void ShowError(QWidget*, const QString& text) override { Line(QStringLiteral("error ") + text); }
  void ShowWarning(QWidget*, const QString& text) override {
    Line(QStringLiteral("warning ") + text);
  }
  void ShowInformation(QWidget*, const QString& text) override {
    Line(QStringLiteral("information ") + text);
  }
};

// Edits of every kind a save keeps: states, a name, an arc with a colour
// and a variable, a comment, the options.
void Edit(CWendrelDoc& doc) {
  const NodeHandle a = doc.AddState({120, 90});
  doc.SetNodeProperties(a, "復元される状態", true);
  const NodeHandle b = doc.AddState({260, 180});
  doc.BeginArc();
  const ArcHandle ab = doc.FinishArc(a, b);
  doc.SetArcProperties(ab, 0x00FF00, "0.375");
  doc.AddComment({30, 300}, "保存前のｺﾒﾝﾄ");
  doc.Settings().m_variablesText = "p=0.5";
  doc.Settings().ParseVariables();
  doc.ApplySettings();
  doc.BeginArc();
  const ArcHandle ba = doc.FinishArc(b, a);
  doc.SetArcProperties(ba, 0, "p");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QStringList args = QApplication::arguments().mid(1);
  QString side;
  int delay = -1;
  bool edit = true;
  QStringList rest;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--side") && i + 1 < args.size())
      side = args[++i];
    else if (args[i] == QLatin1String("--delay") && i + 1 < args.size())
      delay = args[++i].toInt();
    else if (args[i] == QLatin1String("--no-edit"))
      edit = false;
    else
      rest << args[i];
  }
  // Settings of its own: the user's recent files stay as they are.
  QTemporaryDir settingsDir;
  PeerPrompts prompts;
  CWendrelApp app(&prompts,
                  std::make_unique<QSettings>(settingsDir.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat));
  if (!app.InitInstance(rest)) return 2;
  CRecoveryWriter* writer = app.GetRecoveryWriter();
  if (delay >= 0) writer->SetDelay(delay);
  CWendrelDoc& doc = app.GetDocument();

  if (edit) {
    QObject::connect(writer, &CRecoveryWriter::copyWritten, &qtApp, [&] {
      if (writer->CopiesWritten() != 1) return;
      QFile out(side);
      if (!out.open(QIODevice::WriteOnly) || out.write(doc.SaveToBuffer()) < 0) {
        Line(QStringLiteral("side file not written"));
        return;
      }
      out.close();
      Line(QStringLiteral("copied ") + writer->DataPath());
    });
    Edit(doc);
  } else {
    Line(QStringLiteral("ready"));
  }

  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &qtApp, [&] {
    char buffer[256];
    if (!std::fgets(buffer, sizeof buffer, stdin)) {
      input.setEnabled(false);
      return;
    }
    const std::string command(buffer);
    if (command.rfind("close", 0) == 0) {
      prompts.answer =
          command.rfind("close-yes", 0) == 0 ? IUserPrompts::Answer::Yes : IUserPrompts::Answer::No;
      if (app.GetMainFrame()->close()) {
        Line(QStringLiteral("closed"));
        qtApp.quit();
      }
    }
  });
  const int status = qtApp.exec();
  Line(QStringLiteral("exit"));
  return status;
}
