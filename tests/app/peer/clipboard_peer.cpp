// A second program on the same X display as the clipboard test: it copies
// from a window of the editor, reads the clipboard as any other program
// would, puts text on it as a spreadsheet would, or pastes into a window of
// the editor, and tells what it did on its standard output.
//
//   copy   build a small network, select it all, Copy; hold the clipboard
//          until standard input closes
//   text   put the rest of the arguments on the clipboard as text; hold it
//          likewise
//   read   wait for the clipboard to hold something, then print its formats,
//          the fragment, the text and the picture's size (and write the
//          picture to the file named next, if any)
//   paste  wait for Paste to become enabled (saying "waiting" when it is not
//          yet), Paste, print the network
#include <cstdio>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include "command_ids.h"
#include "main_frame.h"
#include "network_fragment.h"
#include "wendrel_app.h"

namespace {

class StderrPrompts : public CDialogPrompts {
 public:
  void ShowError(QWidget*, const QString& text) override { Say("error", text); }
  void ShowWarning(QWidget*, const QString& text) override { Say("warning", text); }
  void ShowInformation(QWidget*, const QString& text) override { Say("information", text); }
  static void Say(const char* what, const QString& text) {
    std::printf("%s %s\n", what, text.toUtf8().constData());
    std::fflush(stdout);
  }
};

void Line(const QString& text) {
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

// Keeps the program (and so the clipboard it owns) until the test closes
// standard input.
int HoldUntilStdinCloses(QApplication& app) {
  QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
  QObject::connect(&stdinClosed, &QSocketNotifier::activated, &app, [&app] {
    char buffer[64];
    if (std::fread(buffer, 1, sizeof buffer, stdin) == 0) app.quit();
  });
  Line(QStringLiteral("holding"));
  return app.exec();
}

std::unique_ptr<CWendrelApp> StartEditor(QTemporaryDir& dir, StderrPrompts& prompts) {
  auto settings =
      std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
  auto editor = std::make_unique<CWendrelApp>(&prompts, std::move(settings));
  if (!editor->InitInstance({})) return nullptr;
  editor->GetMainFrame()->show();
  return editor;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return 2;
  const QString mode = args[0];
  QTemporaryDir dir;
  StderrPrompts prompts;

  if (mode == QLatin1String("copy")) {
    auto editor = StartEditor(dir, prompts);
    if (!editor) return 3;
    CWendrelDoc& doc = editor->GetDocument();
    doc.Settings().m_variablesText = "p 0.25\r\n";
    doc.Settings().ParseVariables();
    doc.ApplySettings();
    const NodeHandle a = doc.AddState({100, 100});
    doc.SetNodeProperties(a, "A", true);
    const NodeHandle b = doc.AddState({200, 150});
    doc.SetNodeProperties(b, "B", false);
    doc.AddComment({100, 250}, "note");
    doc.BeginArc();
    doc.SetArcProperties(doc.FinishArc(a, b), 0xff0000, "p");
    doc.SelectAll();
    if (!editor->GetMainFrame()->ExecuteCommand(ID_EDIT_COPY)) return 4;
    return HoldUntilStdinCloses(app);
  }
  if (mode == QLatin1String("text")) {
    QApplication::clipboard()->setText(args.mid(1).join(QLatin1Char('\n')));
    return HoldUntilStdinCloses(app);
  }
  if (mode == QLatin1String("read")) {
    const QMimeData* data = nullptr;
    if (!QTest::qWaitFor(
            [&] {
              data = QApplication::clipboard()->mimeData();
              return data && !data->formats().isEmpty();
            },
            10000))
      return 5;
    Line(QStringLiteral("formats ") + data->formats().join(QLatin1Char(' ')));
    Line(QStringLiteral("fragment ") +
         QString::fromUtf8(data->data(QString::fromLatin1(kFragmentMimeType))));
    Line(QStringLiteral("text ") + data->text().toUtf8().toBase64());
    QImage picture;
    const QByteArray png = data->data(QStringLiteral("image/png"));
    picture.loadFromData(png, "PNG");
    // A file to look at, when one is named.
    if (args.size() > 1) {
      QFile file(args[1]);
      if (file.open(QIODevice::WriteOnly)) file.write(png);
    }
    Line(QStringLiteral("picture %1 %2").arg(picture.width()).arg(picture.height()));
    return 0;
  }
  if (mode == QLatin1String("paste")) {
    auto editor = StartEditor(dir, prompts);
    if (!editor) return 3;
    // The pointer off the window: the paste goes beside the originals.
    QCursor::setPos(790, 590);
    QAction* paste = editor->GetMainFrame()->GetAction(ID_EDIT_PASTE);
    // Nothing to paste yet: the test puts something there now.
    if (!paste->isEnabled()) Line(QStringLiteral("waiting"));
    if (!QTest::qWaitFor([&] { return paste->isEnabled(); }, 10000)) return 6;
    editor->GetMainFrame()->ExecuteCommand(ID_EDIT_PASTE);
    CWendrelDoc& doc = editor->GetDocument();
    for (const NodeEntry& e : doc.GetNetwork().Nodes())
      Line(QStringLiteral("node %1 %2 %3,%4")
               .arg(e.m_node.m_kind)
               .arg(QString::fromStdString(e.m_node.m_name))
               .arg(e.m_node.m_pos.x)
               .arg(e.m_node.m_pos.y));
    for (const ArcEntry& a : doc.GetNetwork().Arcs())
      Line(QStringLiteral("arc %1>%2 %3 %4 %5")
               .arg(QString::fromStdString(a.m_from->m_node.m_name),
                    QString::fromStdString(a.m_to->m_node.m_name))
               .arg(a.m_arc.m_prob)
               .arg(QString::fromStdString(a.m_arc.m_var))
               .arg(a.m_arc.m_color));
    Line(QStringLiteral("variables ") +
         QString::fromStdString(doc.Settings().m_variablesText).toUtf8().toBase64());
    doc.SetModifiedFlag(false);
    return 0;
  }
  return 2;
}
