// The clipboard between two running programs: each a process of its own on
// a private X server, the one copying from the editor's window, the other
// reading the clipboard as any program would, or pasting into another
// editor. Without an X server and Qt's X platform to run them on, the test
// is skipped and says why.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "network_fragment.h"

namespace {

QString Missing() {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
    return QStringLiteral("no Xvfb to run a private X server");
  const QString plugin =
      QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so");
  if (!QFileInfo::exists(plugin)) return QStringLiteral("no Qt X platform (") + plugin + ")";
  return {};
}

// A private X server for the length of one test.
class PrivateDisplay {
 public:
  bool Start() {
    m_server.setProgram(QStringLiteral("Xvfb"));
    // -displayfd writes the number of a display it found free.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("800x600x24")});
    m_server.start();
    if (!m_server.waitForStarted(10000)) return false;
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(10000))
      number += m_server.readAllStandardOutput();
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return number.contains('\n');
  }
  ~PrivateDisplay() {
    m_server.terminate();
    m_server.waitForFinished(5000);
  }
  const QString& Name() const { return m_name; }

 private:
  QProcess m_server;
  QString m_name;
};

class Peer {
 public:
  Peer(const PrivateDisplay& display, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An editor that ends without closing its window keeps its recovery
    // copy: it goes to a folder of its own, not to one that a later test's
    // editor would find and offer.
    env.insert(QStringLiteral("WENDREL_RECOVERY_DIR"), m_recovery.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(WENDREL_CLIPBOARD_PEER), args);
  }
  ~Peer() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(5000);
  }
  // The next line it prints; empty when it prints none in time.
  QString NextLine() {
    while (!m_process.canReadLine())
      if (!m_process.waitForReadyRead(20000)) return {};
    return QString::fromUtf8(m_process.readLine()).chopped(1);
  }
  QStringList AllLines() {
    m_process.waitForFinished(30000);
    QStringList lines = QString::fromUtf8(m_process.readAllStandardOutput()).split('\n');
    lines.removeAll(QString());
    return lines;
  }
  int ExitCode() const { return m_process.exitCode(); }

 private:
  QTemporaryDir m_recovery;
  QProcess m_process;
};

class ClipboardPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString missing = Missing();
    if (!missing.isEmpty())
      GTEST_SKIP() << "needs an X server for two programs: " << missing.toStdString();
    ASSERT_TRUE(m_display.Start()) << "Xvfb did not start";
  }
  PrivateDisplay m_display;
};

TEST_F(ClipboardPeerTest, AnotherProgramReadsEveryFormatAndAnotherEditorPastes) {
  Peer copier(m_display, {QStringLiteral("copy")});
  ASSERT_EQ(copier.NextLine(), QStringLiteral("holding"));

  Peer reader(m_display, {QStringLiteral("read")});
  const QStringList read = reader.AllLines();
  ASSERT_EQ(reader.ExitCode(), 0) << read.join('\n').toStdString();
  ASSERT_EQ(read.size(), 4) << read.join('\n').toStdString();
  // The order of preference survives the trip.
  const QStringList formats = read[0].mid(8).split(' ');
  ASSERT_GE(formats.size(), 3);
  EXPECT_EQ(formats[0], QString::fromLatin1(kFragmentMimeType));
  EXPECT_TRUE(formats.contains(QStringLiteral("text/plain")));
  EXPECT_TRUE(formats.contains(QStringLiteral("image/png")));
  EXPECT_LT(formats.indexOf(QStringLiteral("text/plain")),
            formats.indexOf(QStringLiteral("image/png")));
  const std::optional<NetworkFragment> fragment = DecodeFragment(read[1].mid(9).toUtf8());
  ASSERT_TRUE(fragment);
  EXPECT_EQ(fragment->network.NodeCount(), 3);
  EXPECT_EQ(fragment->network.ArcCount(), 1);
  EXPECT_EQ(fragment->variables, (VariableMap{{"p", 0.25}}));
  EXPECT_EQ(QByteArray::fromBase64(read[2].mid(5).toLatin1()),
            QByteArray("from,to,probability,initial\nA,A,0.75,1\nA,B,0.25,1\nB,B,1,0\n"));
  const QStringList size = read[3].split(' ');
  ASSERT_EQ(size.size(), 3);
  EXPECT_GT(size[1].toInt(), 100);
  EXPECT_GT(size[2].toInt(), 50);

  Peer paster(m_display, {QStringLiteral("paste")});
  const QStringList pasted = paster.AllLines();
  EXPECT_EQ(paster.ExitCode(), 0);
  EXPECT_EQ(
      pasted,
      (QStringList{QStringLiteral("node 1 A 120,120"), QStringLiteral("node 0 B 220,170"),
                   QStringLiteral("node 2 note 120,270"), QStringLiteral("arc A>B 0.25 p 16711680"),
                   QStringLiteral("variables ") + QByteArray("p 0.25\r\n").toBase64()}));
}

// The editor runs first with nothing to paste; Paste comes on when another
// program copies text, and the text becomes a chain.
TEST_F(ClipboardPeerTest, TextAnotherProgramCopiesLaterIsPastedAsAChain) {
  Peer paster(m_display, {QStringLiteral("paste")});
  ASSERT_EQ(paster.NextLine(), QStringLiteral("waiting"));
  Peer spreadsheet(m_display, {QStringLiteral("text"), QStringLiteral("from\tto\tprobability"),
                               QStringLiteral("X\tY\t1"), QStringLiteral("Y\tX\t1")});
  ASSERT_EQ(spreadsheet.NextLine(), QStringLiteral("holding"));
  const QStringList pasted = paster.AllLines();
  EXPECT_EQ(paster.ExitCode(), 0);
  ASSERT_EQ(pasted.size(), 5) << pasted.join('\n').toStdString();
  EXPECT_TRUE(pasted[0].startsWith(QStringLiteral("node 0 X ")));
  EXPECT_TRUE(pasted[1].startsWith(QStringLiteral("node 0 Y ")));
  EXPECT_EQ(pasted[2], QStringLiteral("arc X>Y 1  0"));
  EXPECT_EQ(pasted[3], QStringLiteral("arc Y>X 1  0"));
}

}  // namespace
