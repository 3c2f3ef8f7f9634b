// Recovery copies of unsaved documents: written while the window runs,
// removed when the user saves or discards, left behind by a program killed
// with SIGKILL and offered at the next start, never taken from a program
// still running, and moved aside (never deleted) when they cannot be read.
// The killed editor is a program of its own (peer/recovery_peer.cpp).
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "recovery_copy.h"
#include "texts_app.h"
#include "ui_text.h"
#include "wendrel_doc.h"

namespace {

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteContents(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The editor in a process of its own, with the recovery folder given.
class Peer {
 public:
  Peer(const QString& folder, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WENDREL_RECOVERY_DIR"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(WENDREL_RECOVERY_PEER), args);
  }
  ~Peer() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(10000);
  }
  // The next line it prints; empty when none comes in time.
  QString NextLine() {
    while (!m_process.canReadLine())
      if (!m_process.waitForReadyRead(60000)) return {};
    return QString::fromUtf8(m_process.readLine()).chopped(1);
  }
  void Send(const QByteArray& line) { m_process.write(line + '\n'); }
  // A crash: no handler, no destructor runs.
  void KillHard() {
    ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
    m_process.waitForFinished(10000);
  }
  bool Finished(int* code) {
    if (!m_process.waitForFinished(60000)) return false;
    *code = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return true;
  }
  QProcess& Process() { return m_process; }

 private:
  QProcess m_process;
};

// The data path a peer's "copied DATA" line names; empty if it said else.
QString CopiedPath(const QString& line) {
  const QString prefix = QStringLiteral("copied ");
  return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

// A saved document with one state, as a file the peer opens.
QByteArray SmallDocumentBytes() {
  CWendrelDoc doc;
  doc.AddState({50, 60});
  return doc.SaveToBuffer();
}

class RecoveryTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    m_folder = TempPath(QStringLiteral("recovery"));
    m_app->SetRecoveryFolder(m_folder);
  }
  // A new program start (the previous application object goes first).
  void Restart() {
    m_app.reset();
    m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
    m_app->SetRecoveryFolder(m_folder);
  }
  CRecoveryWriter& Writer() { return *m_app->GetRecoveryWriter(); }
  // A copy on disk as a program with `owner` would leave it.
  void PlaceCopy(const QString& base, const QByteArray& data, const ProcessIdentity& owner,
                 const QString& path = QString()) {
    QDir().mkpath(m_folder);
    RecoveryRecord record;
    record.owner = owner;
    record.path = path;
    record.title = path.isEmpty() ? QStringLiteral("無題") : QFileInfo(path).fileName();
    record.time = QDateTime::currentDateTimeUtc();
    QString reason;
    ASSERT_TRUE(WriteRecoveryRecord(m_folder + "/" + base + ".meta", record, &reason))
        << reason.toStdString();
    ASSERT_TRUE(WriteFileDurably(m_folder + "/" + base + ".net", data, &reason))
        << reason.toStdString();
  }
  static ProcessIdentity Gone() { return {999999999, QStringLiteral("1"), QString()}; }

  QString m_folder;
};

}  // namespace

// The copy appears after the delay with the bytes of a save, once per
// change, and goes when the document is saved or the user closes without
// saving.
TEST_F(RecoveryTest, TheWindowKeepsACopyOfUnsavedChangesOnly) {
  Start();
  CWendrelDoc& doc = m_app->GetDocument();
  Writer().SetDelay(30);
  QSignalSpy written(&Writer(), &CRecoveryWriter::copyWritten);

  // Nothing unsaved: nothing written, however long the window runs.
  QTest::qWait(200);
  EXPECT_EQ(written.count(), 0);
  EXPECT_TRUE(FilesIn(m_folder).isEmpty());

  // A burst of edits makes one copy, with everything of the last.
  const NodeHandle a = doc.AddState({10, 20});
  doc.SetNodeProperties(a, "初め", true);
  doc.AddComment({5, 5}, "note");
  ASSERT_TRUE(written.wait(10000));
  Writer().WaitForWorker();
  QTest::qWait(200);
  EXPECT_EQ(written.count(), 1);
  EXPECT_EQ(Contents(Writer().DataPath()), doc.SaveToBuffer());
  const QJsonObject record = QJsonDocument::fromJson(Contents(Writer().MetaPath())).object();
  EXPECT_EQ(record.value("pid").toInteger(), QCoreApplication::applicationPid());
  EXPECT_EQ(record.value("title").toString(), doc.GetTitle());
  EXPECT_EQ(record.value("path").toString(), QString());
  EXPECT_EQ(FilesIn(m_folder), QStringList({QFileInfo(Writer().MetaPath()).fileName(),
                                            QFileInfo(Writer().DataPath()).fileName()}));

  // What a save does not keep changes nothing in the copy.
  doc.SelectAll();
  doc.ClearSelection();
  QTest::qWait(200);
  EXPECT_EQ(written.count(), 1);

  // The next change, the next copy.
  doc.AddState({300, 20});
  ASSERT_TRUE(written.wait(10000));
  EXPECT_EQ(Contents(Writer().DataPath()), doc.SaveToBuffer());

  // Saved: the copy goes.
  const QString saved = TempPath(QStringLiteral("saved.net"));
  m_prompts.saveNames.push_back(saved);
  ASSERT_TRUE(m_app->OnFileSave());
  Writer().WaitForWorker();
  EXPECT_TRUE(FilesIn(m_folder).isEmpty());

  // Changed again, then closed with "No" to the save question: gone too.
  doc.AddState({40, 400});
  ASSERT_TRUE(written.wait(10000));
  EXPECT_TRUE(QFileInfo::exists(Writer().DataPath()));
  m_prompts.answers.push_back(IUserPrompts::Answer::No);
  EXPECT_TRUE(m_app->GetMainFrame()->close());
  EXPECT_TRUE(FilesIn(m_folder).isEmpty());
}

// Killed after its edits, the editor leaves a copy that holds exactly what
// a save would have written; the next start offers it and restores it as a
// modified document that saves to where it came from.
TEST_F(RecoveryTest, ACopyLeftByAKilledEditorIsRestored) {
  struct Case {
    const char* name;
    bool opened;  // a file on the command line, or an untitled document
  };
  for (const Case c : {Case{"file", true}, Case{"untitled", false}}) {
    SCOPED_TRACE(c.name);
    Restart();
    const QString original = TempPath(QStringLiteral("原本 %1.net").arg(c.name));
    const QByteArray originalBytes = SmallDocumentBytes();
    WriteContents(original, originalBytes);
    const QString side = TempPath(QStringLiteral("side-%1.net").arg(c.name));
    QStringList args{"--side", side, "--delay", "100"};
    if (c.opened) args << original;
    QString copy;
    {
      Peer editor(m_folder, args);
      copy = CopiedPath(editor.NextLine());
      ASSERT_FALSE(copy.isEmpty());
      editor.KillHard();
    }
    const QByteArray saveBeforeKill = Contents(side);
    ASSERT_FALSE(saveBeforeKill.isEmpty());
    EXPECT_EQ(Contents(copy), saveBeforeKill);
    EXPECT_EQ(Contents(original), originalBytes);

    m_prompts.answers = {IUserPrompts::Answer::Yes};
    m_prompts.questions.clear();
    Start();
    ASSERT_EQ(m_prompts.questions.size(), 1);
    const QString question = m_prompts.questions[0];
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("前回、保存されずに終了した文書があります。復元しますか?")));
    EXPECT_TRUE(question.contains(
        c.opened ? QDir::toNativeSeparators(QFileInfo(original).absoluteFilePath())
                 : QStringLiteral("無題")))
        << question.toStdString();
    EXPECT_TRUE(m_prompts.errors.isEmpty());

    CWendrelDoc& doc = m_app->GetDocument();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), c.opened ? QFileInfo(original).absoluteFilePath() : QString());
    EXPECT_EQ(doc.GetTitle(), c.opened ? QFileInfo(original).fileName() : QStringLiteral("無題"));
    EXPECT_EQ(m_app->GetMainFrame()->windowTitle(), doc.GetTitle() + QStringLiteral(" - Wendrel"));
    EXPECT_EQ(doc.SaveToBuffer(), saveBeforeKill);

    // The copy is this window's now: one copy, under this program's name.
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(Contents(Writer().DataPath()), saveBeforeKill);
    EXPECT_EQ(FilesIn(m_folder).size(), 2);

    // Save writes to the original file (an untitled one asks for a name).
    const QString named = TempPath(QStringLiteral("named.net"));
    if (!c.opened) m_prompts.saveNames.push_back(named);
    ASSERT_TRUE(m_app->OnFileSave());
    EXPECT_EQ(m_prompts.saveDialogs, c.opened ? 0 : 1);
    EXPECT_EQ(Contents(c.opened ? original : named), saveBeforeKill);
    Writer().WaitForWorker();
    EXPECT_TRUE(FilesIn(m_folder).isEmpty()) << FilesIn(m_folder).join(' ').toStdString();
    m_prompts.saveDialogs = 0;
  }
}

// A normal end leaves nothing behind: saved at the question, discarded at
// it, or never changed.
TEST_F(RecoveryTest, ANormalExitLeavesNothing) {
  struct Case {
    const char* name;
    QStringList extra;
    QByteArray close;
  };
  const QString original = TempPath(QStringLiteral("exit.net"));
  const Case cases[] = {
      {"discarded", {}, "close-no"},
      {"saved", {original}, "close-yes"},
      {"unchanged", {"--no-edit"}, "close-no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteContents(original, SmallDocumentBytes());
    const QString side = TempPath(QStringLiteral("side.net"));
    Peer editor(m_folder, QStringList{"--side", side, "--delay", "50"} + c.extra);
    const QString first = editor.NextLine();
    if (c.extra.contains("--no-edit")) {
      EXPECT_EQ(first, QStringLiteral("ready"));
    } else {
      ASSERT_FALSE(CopiedPath(first).isEmpty()) << first.toStdString();
      EXPECT_TRUE(QFileInfo::exists(CopiedPath(first)));
    }
    editor.Send(c.close);
    QString line;
    do {
      line = editor.NextLine();
    } while (line.startsWith("question"));
    EXPECT_EQ(line, QStringLiteral("closed"));
    EXPECT_EQ(editor.NextLine(), QStringLiteral("exit"));
    int code = -1;
    ASSERT_TRUE(editor.Finished(&code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(FilesIn(m_folder).isEmpty()) << FilesIn(m_folder).join(' ').toStdString();
    if (c.close == "close-yes") EXPECT_EQ(Contents(original), Contents(side));
  }
}

// Two editors running: neither's copy is offered while it runs; once one is
// killed, only its copy is.
TEST_F(RecoveryTest, CopiesOfARunningEditorAreNeverTaken) {
  const QString fileA = TempPath(QStringLiteral("a.net"));
  WriteContents(fileA, SmallDocumentBytes());
  Peer a(m_folder, {"--side", TempPath("side-a.net"), "--delay", "50", fileA});
  Peer b(m_folder, {"--side", TempPath("side-b.net"), "--delay", "50"});
  const QString copyA = CopiedPath(a.NextLine());
  const QString copyB = CopiedPath(b.NextLine());
  ASSERT_FALSE(copyA.isEmpty());
  ASSERT_FALSE(copyB.isEmpty());
  const QStringList before = FilesIn(m_folder);
  ASSERT_EQ(before.size(), 4);
  const QByteArray bytesB = Contents(copyB);

  Start();
  EXPECT_TRUE(m_prompts.questions.isEmpty());
  EXPECT_EQ(FilesIn(m_folder), before);

  a.KillHard();
  Restart();
  m_prompts.answers = {IUserPrompts::Answer::No};
  Start();
  ASSERT_EQ(m_prompts.questions.size(), 1);
  EXPECT_TRUE(m_prompts.questions[0].contains(QDir::toNativeSeparators(fileA)))
      << m_prompts.questions[0].toStdString();
  // Refused: A's copy is gone, B's untouched.
  EXPECT_FALSE(QFileInfo::exists(copyA));
  EXPECT_EQ(Contents(copyB), bytesB);
  EXPECT_EQ(FilesIn(m_folder).size(), 2);

  b.Send("close-no");
  EXPECT_EQ(b.NextLine(), QStringLiteral("question ") + Text(app_text::kSavePrompt).arg("無題"));
  EXPECT_EQ(b.NextLine(), QStringLiteral("closed"));
  int code = -1;
  ASSERT_TRUE(b.Finished(&code));
  EXPECT_TRUE(FilesIn(m_folder).isEmpty());
}

// Whose a copy is: a process number alone says nothing once the process
// is gone and the number went to another one.
TEST_F(RecoveryTest, AnOwnerCountsAsRunningOnlyIfItIsTheSameProcess) {
  const ProcessIdentity self = ProcessIdentity::Self();
  ASSERT_FALSE(self.startTime.isEmpty());
  struct Case {
    const char* name;
    ProcessIdentity owner;
    bool offered;
  };
  const Case cases[] = {
      {"this very process", self, false},
      {"its number, started at another time", {self.pid, self.startTime + "0", self.bootId}, true},
      {"its number and start, in another boot", {self.pid, self.startTime, "another-boot"}, true},
      {"a number no process has", Gone(), true},
      {"its number, start unknown", {self.pid, QString(), QString()}, false},
  };
  const QByteArray data = SmallDocumentBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_folder).removeRecursively();
    PlaceCopy(QStringLiteral("%1-1").arg(c.owner.pid), data, c.owner);
    CLeftoverCopies leftovers(m_folder);
    LeftoverCopy copy;
    CLeftoverCopies::Unreadable unreadable;
    EXPECT_EQ(leftovers.Next(&copy, &unreadable), c.offered);
    EXPECT_EQ(Contents(m_folder + QStringLiteral("/%1-1.net").arg(c.owner.pid)), data);
  }
}

// Two programs starting together: only the one that claims a copy first
// gets it, and from then on it counts as that program's.
TEST_F(RecoveryTest, ACopyIsClaimedByOneProgramOnly) {
  PlaceCopy(QStringLiteral("999999999-1"), SmallDocumentBytes(), Gone());
  CLeftoverCopies first(m_folder), second(m_folder);
  LeftoverCopy copy, other;
  CLeftoverCopies::Unreadable unreadable;
  ASSERT_TRUE(first.Next(&copy, &unreadable));
  EXPECT_FALSE(second.Next(&other, &unreadable));
  EXPECT_TRUE(CLeftoverCopies(m_folder).Next(&other, &unreadable) == false);
  const QJsonObject record = QJsonDocument::fromJson(Contents(copy.metaPath)).object();
  EXPECT_EQ(record.value("pid").toInteger(), QCoreApplication::applicationPid());
  EXPECT_EQ(FilesIn(m_folder), QStringList({"999999999-1.meta", "999999999-1.net"}));
}

// A copy that cannot be read is reported, with where it now lies, and
// kept under another name; the copies after it are still offered.
TEST_F(RecoveryTest, AnUnreadableCopyIsReportedAndKeptAside) {
  const QByteArray good = SmallDocumentBytes();
  struct Case {
    const char* name;
    QByteArray data;
    QByteArray record;  // empty: a proper record of a program gone
  };
  const Case cases[] = {
      {"data that is no network", QByteArray("this is not a network file"), {}},
      {"data cut short", good.left(good.size() - 3), {}},
      {"a record that is no record", good, QByteArray("{\"pid\": ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_folder).removeRecursively();
    Restart();
    m_prompts.errors.clear();
    m_prompts.questions.clear();
    const QString base = m_folder + QStringLiteral("/999999999-7");
    PlaceCopy(QStringLiteral("999999999-7"), c.data, Gone());
    if (!c.record.isEmpty()) WriteContents(base + ".meta", c.record);
    // A readable copy besides, newer, offered after the report.
    PlaceCopy(QStringLiteral("999999999-8"), good, Gone(), TempPath("other.net"));
    {
      QFile record(m_folder + "/999999999-8.meta");
      ASSERT_TRUE(record.open(QIODevice::ReadWrite));
      record.setFileTime(QDateTime::currentDateTime().addSecs(60),
                         QFileDevice::FileModificationTime);
    }
    m_prompts.answers = {IUserPrompts::Answer::Cancel};
    Start();

    ASSERT_EQ(m_prompts.errors.size(), 1);
    const QString aside = base + ".net.unreadable";
    EXPECT_TRUE(m_prompts.errors[0].contains(QDir::toNativeSeparators(aside)))
        << m_prompts.errors[0].toStdString();
    EXPECT_EQ(Contents(aside), c.data);
    EXPECT_TRUE(QFileInfo::exists(base + ".meta.unreadable"));
    EXPECT_FALSE(QFileInfo::exists(base + ".net"));
    EXPECT_FALSE(QFileInfo::exists(base + ".meta"));
    if (!c.record.isEmpty())
      EXPECT_TRUE(m_prompts.errors[0].contains(Text(app_text::kRecoveryBadRecord)));
    // The other copy was offered; "Cancel" keeps it for another start.
    ASSERT_EQ(m_prompts.questions.size(), 1);
    EXPECT_TRUE(m_prompts.questions[0].contains("other.net"));
    EXPECT_EQ(Contents(m_folder + "/999999999-8.net"), good);
    EXPECT_FALSE(m_app->GetDocument().IsModified());
  }
}
