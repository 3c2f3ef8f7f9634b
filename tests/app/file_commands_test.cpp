// New, Open, Save, the save prompt, the recent files and the command line.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <functional>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "app_test_support.h"
#include "command_ids.h"
#include "failing_allocator.h"
#include "network.h"
#include "wendrel_doc.h"

namespace {

using Answer = IUserPrompts::Answer;

// Adds one state, so after OnNewDocument() the document holds one node, is modified and can be
// undone. The tests below read a node count of 1 as "the work was kept" and 0 as "it was
// replaced".
void Edit(CWendrelDoc& doc) {
  doc.AddState({10, 10});
}

// The bytes are on disk once this returns, since QFile flushes and closes as it leaves scope. A
// failed ASSERT here leaves only this helper; the calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// sendEvent() delivers each event before it returns, so both events may point at the mime data on
// this stack frame. The enter event must be accepted first, as a drag the window refuses never
// gets to a drop.
void Drop(CMainFrame& frame, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &drop);
}

// Relies on the four recent-file ids being consecutive. Hidden entries are skipped, so the length
// of the result is the number of entries a user sees; a greyed one is marked in its text.
QStringList RecentMenuTexts(CMainFrame& frame) {
  QStringList texts;
  for (int id = ID_FILE_MRU_FIRST; id < ID_FILE_MRU_FIRST + 4; ++id) {
    QAction* action = frame.GetAction(id);
    if (action->isVisible())
      texts.append(action->text() + (action->isEnabled() ? "" : " (disabled)"));
  }
  return texts;
}

TEST_F(AppTest, SavePromptAnswersDecideWhetherNewReplacesTheDocument) {
  struct Case {
    const char* what;
    Answer answer;
    QString saveName;  // what the Save As dialog returns; empty: cancelled
    bool replaced;     // the document is new and empty afterwards
    int errors;
    QString savedFile;  // a file that must exist afterwards
  } cases[] = {
      {"Cancel keeps everything", Answer::Cancel, {}, false, 0, {}},
      {"No discards the changes", Answer::No, {}, true, 0, {}},
      {"Yes, then cancelling the file dialog keeps everything", Answer::Yes, {}, false, 0, {}},
      {"Yes, and a failed save keeps everything",
       Answer::Yes,
       TempPath(QStringLiteral("no/such/folder/chain")),
       false,
       1,
       {}},
      {"Yes saves under the name given, with .net added", Answer::Yes,
       TempPath(QStringLiteral("chain")), true, 0, TempPath(QStringLiteral("chain.net"))},
  };
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the row before left behind. After a row that keeps everything, a second Edit()
    // on the same document would make the count 2 instead of 1.
    doc.OnNewDocument();
    Edit(doc);
    // A fresh script also drops the recorded questions, errors and dialog count, so the checks
    // below see this row alone.
    m_prompts = ScriptedPrompts();
    m_prompts.answers = {c.answer};
    if (c.answer == Answer::Yes) m_prompts.saveNames = {c.saveName};

    frame.ExecuteCommand(ID_FILE_NEW);

    // Exactly one question in each row: even a cancelled file dialog or a failed save does not
    // bring the prompt up a second time.
    EXPECT_EQ(m_prompts.questions, QStringList{QStringLiteral("無題 への変更を保存しますか?")});
    EXPECT_EQ(m_prompts.saveDialogs, c.answer == Answer::Yes ? 1 : 0);
    EXPECT_EQ(m_prompts.errors.size(), c.errors);
    EXPECT_EQ(doc.GetNetwork().NodeCount(), c.replaced ? 0 : 1);
    EXPECT_EQ(doc.IsModified(), !c.replaced);
    EXPECT_EQ(doc.CanUndo(), !c.replaced);
    // Holds for the successful save too. The document took a name for the save, but New then
    // replaced it with an untitled one.
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    // The name given was "chain", yet both the file and the first recent entry must be
    // "chain.net": the list remembers the name written, not the name typed.
    if (!c.savedFile.isEmpty()) {
      EXPECT_TRUE(QFileInfo(c.savedFile).isFile());
      ASSERT_GE(m_app->GetRecentFileList().GetSize(), 1);
      EXPECT_EQ(m_app->GetRecentFileList()[0], c.savedFile);
    }
  }
}

TEST_F(AppTest, CancelAtTheSavePromptKeepsTheDocumentForEveryWayOfReplacingIt) {
  const QString other = TempPath(QStringLiteral("other.net"));
  // The length is passed because the bytes contain zeros; without it QByteArray would stop at the
  // first one and hold a single byte.
  WriteFile(other, QByteArray("\x66\0\0\0", 4));
  const QString mine = TempPath(QStringLiteral("mine.net"));
  CMainFrame& frame = Start();
  // The window must be up before the rows run, or the isVisible() check could not tell a refused
  // Exit or close from a window that was never shown.
  frame.show();
  CWendrelDoc& doc = m_app->GetDocument();
  // Makes this file the first recent entry, the one ID_FILE_MRU_FIRST opens in the third row.
  m_app->AddToRecentFileList(other);
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"New", [&] { frame.ExecuteCommand(ID_FILE_NEW); }},
      {"Open",
       [&] {
         m_prompts.openNames = {other};
         frame.ExecuteCommand(ID_FILE_OPEN);
       }},
      {"a recent file", [&] { frame.ExecuteCommand(ID_FILE_MRU_FIRST); }},
      {"a dropped file", [&] { Drop(frame, other); }},
      {"Exit", [&] { frame.ExecuteCommand(ID_APP_EXIT); }},
      {"closing the window", [&] { frame.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.OnNewDocument();
    Edit(doc);
    // With a path set, the question names the file instead of the untitled text, and the path
    // check below shows whether the document was swapped for another.
    doc.SetPathName(mine);
    // Errors are not cleared here, so an error raised in one row also fails the rows after it.
    m_prompts.questions.clear();
    m_prompts.answers = {Answer::Cancel};

    c.act();

    EXPECT_EQ(m_prompts.questions, QStringList{QDir::toNativeSeparators(mine) +
                                               QStringLiteral(" への変更を保存しますか?")});
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(doc.GetNetwork().NodeCount(), 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), mine);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
  }
  // Answered No, closing goes ahead.
  m_prompts.answers = {Answer::No};
  // The last row left the document modified, so this close has to ask again; the answer No lets it
  // through and the work is dropped.
  EXPECT_TRUE(frame.close());
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(AppTest, RecentFilesKeepTheNewestFourInMenuAndSettings) {
  // The current folder belongs to the whole process, so it is put back at the end. The checks in
  // this test are EXPECTs, which lets a failing one still reach that line.
  const QString previous = QDir::currentPath();
  QDir::setCurrent(m_dir.path());  // names in the current folder are shown bare
  CMainFrame& frame = Start();
  EXPECT_EQ(RecentMenuTexts(frame), QStringList{QStringLiteral("最近使ったﾌｧｲﾙ (disabled)")});

  // Five names go into a list of four: a.net, the oldest, falls off and the rest stand newest
  // first. The files are never created, so adding a name does not depend on the file being there.
  for (const char* name : {"a.net", "b.net", "c.net", "d.net", "e.net"})
    m_app->AddToRecentFileList(TempPath(QString::fromLatin1(name)));
  const QStringList expected{QStringLiteral("&1 e.net"), QStringLiteral("&2 d.net"),
                             QStringLiteral("&3 c.net"), QStringLiteral("&4 b.net")};
  EXPECT_EQ(RecentMenuTexts(frame), expected);

  // Opening one that is listed moves it up instead of adding it again.
  m_app->AddToRecentFileList(TempPath(QStringLiteral("c.net")));
  EXPECT_EQ(RecentMenuTexts(frame).first(), QStringLiteral("&1 c.net"));
  EXPECT_EQ(RecentMenuTexts(frame).size(), 4);

  // A second QSettings on the same file sees what the running application has stored. The entries
  // are full paths, although the menu shows bare names.
  QSettings settings(SettingsPath(), QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("Recent File List"));
  EXPECT_EQ(settings.value("File1").toString(), TempPath(QStringLiteral("c.net")));
  EXPECT_EQ(settings.value("File4").toString(), TempPath(QStringLiteral("b.net")));
  EXPECT_FALSE(settings.contains("File5"));
  settings.endGroup();

  // The next start reads the same list.
  m_app.reset();
  // The old application is reset first; assigning alone would construct the new one while the old
  // one still existed, and the list might not come from a true restart.
  m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
  CMainFrame& again = Start();
  EXPECT_EQ(RecentMenuTexts(again),
            (QStringList{QStringLiteral("&1 c.net"), QStringLiteral("&2 e.net"),
                         QStringLiteral("&3 d.net"), QStringLiteral("&4 b.net")}));
  QDir::setCurrent(previous);
}

TEST_F(AppTest, AMissingRecentFileShowsTheErrorAndLeavesTheList) {
  CMainFrame& frame = Start();
  const QString kept = TempPath(QStringLiteral("kept.net"));
  const QString gone = TempPath(QStringLiteral("gone.net"));
  WriteFile(kept, QByteArray("\x66\0\0\0", 4));
  m_app->AddToRecentFileList(kept);
  // Added last, so it takes the first entry, and kept.net moves to the second.
  m_app->AddToRecentFileList(gone);
  Edit(m_app->GetDocument());

  frame.ExecuteCommand(ID_FILE_MRU_FIRST);  // gone.net

  EXPECT_EQ(m_prompts.errors.size(), 1);
  EXPECT_TRUE(m_prompts.questions.isEmpty());  // nothing to save for a file that is not there
  // The failed entry is gone and kept.net has moved up to index 0. The size is asserted first
  // because the next line indexes the list.
  ASSERT_EQ(m_app->GetRecentFileList().GetSize(), 1);
  EXPECT_EQ(m_app->GetRecentFileList()[0], kept);
  EXPECT_EQ(m_app->GetDocument().GetNetwork().NodeCount(), 1);
}

TEST_F(AppTest, OpenReadsTheFileOrShowsWhyNot) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const QString good = TempPath(QStringLiteral("good.net"));
  {
    // Saved by a document of its own, so the file is a real one with two nodes. Two differs from
    // the single node of Edit(), which tells loaded content from kept work.
    CWendrelDoc source;
    source.GetNetwork().AddNode(CNetNode());
    source.GetNetwork().AddNode(CNetNode());
    QString error;
    ASSERT_TRUE(source.OnSaveDocument(good, &error)) << error.toStdString();
  }
  const QString cut = TempPath(QStringLiteral("cut.net"));
  // Three bytes, one fewer than the four-byte files the other tests write. The file exists, so the
  // prompt comes before the reading fails.
  WriteFile(cut, QByteArray("\x66\0\0", 3));
  struct Case {
    const char* what;
    QString path;
    bool asked;       // the save prompt came (answered No)
    int nodes;        // afterwards
    QString title;    // afterwards
    bool remembered;  // in the recent files
  } cases[] = {
      {"a network file", good, true, 2, QStringLiteral("good.net - Wendrel"), true},
      {"a missing file keeps the work", TempPath(QStringLiteral("gone.net")), false, 1,
       QStringLiteral("無題 - Wendrel"), false},
      {"a file cut short", cut, true, 0, QStringLiteral("無題 - Wendrel"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.OnNewDocument();
    Edit(doc);
    m_prompts = ScriptedPrompts();
    // No gives the work up. That is why the cut file ends with 0 nodes and the untitled title: the
    // old document is gone and nothing could be loaded in its place.
    m_prompts.answers = {Answer::No};
    m_prompts.openNames = {c.path};

    frame.ExecuteCommand(ID_FILE_OPEN);

    EXPECT_EQ(m_prompts.questions.size(), c.asked ? 1 : 0);
    // A row that is not remembered is one that failed, so the same flag gives the number of
    // errors.
    EXPECT_EQ(m_prompts.errors.size(), c.remembered ? 0 : 1);
    EXPECT_EQ(doc.GetNetwork().NodeCount(), c.nodes);
    EXPECT_EQ(frame.windowTitle(), c.title);
    EXPECT_EQ(doc.IsModified(), !c.asked);
    // Tests undo only in rows where the prompt came; for the missing file the condition is false
    // whatever the action's state.
    EXPECT_FALSE(frame.GetAction(ID_EDIT_UNDO)->isEnabled() && c.asked);
    // The list carries over from row to row: good.net stays in front after the first one.
    // Comparing the path, not the size, tells whether this row's file was added.
    const bool listed = m_app->GetRecentFileList().GetSize() > 0 &&
                        m_app->GetRecentFileList()[0] == QFileInfo(c.path).absoluteFilePath();
    EXPECT_EQ(listed, c.remembered);
  }
}

// A file that needs more memory than there is: a message, and the work that
// was open stays in the editor.
TEST_F(AppTest, OpeningAFileThatNeedsTooMuchMemoryKeepsTheOpenWork) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  QByteArray file;
  {
    // The block ends the big document's life before the load; only its serialized bytes go on.
    CWendrelDoc big;
    for (int i = 0; i < 200000; ++i) big.GetNetwork().AddNode(CNetNode());
    file = big.SaveToBuffer();
  }
  const QString path = TempPath(QStringLiteral("big.net"));
  WriteFile(path, file);
  Edit(doc);
  m_prompts.answers = {Answer::No};
  m_prompts.openNames = {path};
  {
    // The reader's table of 200000 node handles alone asks for 1.6 MB.
    FailLargeAllocations fail(size_t{1} << 20);
    // The limit is 1048576 bytes, and 200000 handles of 8 bytes need 1600000. The guard leaves
    // scope right after the command, so the checks allocate normally.
    frame.ExecuteCommand(ID_FILE_OPEN);
  }
  EXPECT_EQ(m_prompts.errors, QStringList{QStringLiteral("ﾒﾓﾘが不足しています。")});
  // Unlike the cut file above, which ends with 0 nodes after the same answer No, running out of
  // memory leaves the edited state and its undo step in place.
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(frame.GetAction(ID_EDIT_UNDO)->isEnabled());
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("無題 - Wendrel"));
}

// A save past the file-size limit fails with its reason; the editor goes on
// with the document still unsaved.
TEST_F(AppTest, ASavePastTheFileSizeLimitIsReportedAndTheEditorGoesOn) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  // The names alone come to 100 x 18 = 1800 characters, more than the 1024 bytes allowed below.
  for (int i = 0; i < 100; ++i) doc.AddComment({i, i}, "a fairly long name");
  const QString path = TempPath(QStringLiteral("net.net"));
  m_prompts.saveNames = {path};
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The untitled document makes Save ask for a name, which is queued above. Crossing the limit
  // raises SIGXFSZ, whose default action ends the process; the write returns EFBIG only while that
  // signal is ignored or caught.
  frame.ExecuteCommand(ID_FILE_SAVE);
  // The limit covers each file the process writes, test logs included, so it is lifted before a
  // check can print.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(m_prompts.errors, QStringList{QStringLiteral("ﾌｧｲﾙに保存できません。 (%1)")
                                              .arg(QString::fromLocal8Bit(std::strerror(EFBIG)))});
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("無題 - Wendrel"));
  // The part that fitted under the limit must not stay behind under the chosen name.
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(AppTest, AMissingFileOnTheCommandLineEndsTheProgramWithoutAWindow) {
  const QString missing = TempPath(QStringLiteral("missing.net"));
  const QStringList commandLines[] = {{missing}, {QStringLiteral("-p"), missing}};
  for (const QStringList& arguments : commandLines) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    m_prompts = ScriptedPrompts();
    // A new application for each command line, so the exit code and main frame of one run cannot
    // pass for those of the next.
    m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
    EXPECT_FALSE(m_app->InitInstance(arguments));
    EXPECT_NE(m_app->GetExitCode(), 0);
    EXPECT_EQ(m_prompts.errors.size(), 1);
    EXPECT_EQ(m_app->GetMainFrame(), nullptr);
    // Looks at every top-level widget of the process, which also catches a window other than the
    // main frame.
    for (const QWidget* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(widget->isVisible());
  }
}

TEST_F(AppTest, UnregisterRemovesTheSettingsAndEnds) {
  {
    // Gives the settings file something to remove. This application is destroyed before the second
    // one starts, so its values are written out by then.
    CWendrelApp first(&m_prompts, NewSettings());
    ASSERT_TRUE(first.InitInstance({}));
    first.AddToRecentFileList(TempPath(QStringLiteral("a.net")));
  }
  // InitInstance() returns false here as it does for a missing file; the exit code 0 and the
  // information message mark this end as a success.
  EXPECT_FALSE(m_app->InitInstance({QStringLiteral("-UNREGSERVER")}));
  EXPECT_EQ(m_app->GetExitCode(), 0);
  EXPECT_EQ(m_prompts.informations.size(), 1);
  EXPECT_EQ(m_app->GetMainFrame(), nullptr);
  QSettings settings(SettingsPath(), QSettings::IniFormat);
  EXPECT_TRUE(settings.allKeys().isEmpty());
}

}  // namespace
