// wendrel-cli prints the editor's texts (why a file cannot be imported) in the
// interface language its environment chooses, as the editor shows them.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct EnvCase {
  const char* language;  // LANGUAGE; empty: unset
  const char* lcAll;     // LC_ALL; empty: unset
  const char* lang;      // LANG
  // False expects the Japanese text, which covers both a Japanese choice and the C locale.
  bool english;
};

QByteArray ImportError(const QString& csv, const QString& out, const EnvCase& c) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The inherited settings go first; otherwise the locale of the machine running the test would
  // decide the cases that leave a variable unset.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(name);
  if (*c.language) env.insert(QStringLiteral("LANGUAGE"), QString::fromUtf8(c.language));
  if (*c.lcAll) env.insert(QStringLiteral("LC_ALL"), QString::fromUtf8(c.lcAll));
  if (*c.lang) env.insert(QStringLiteral("LANG"), QString::fromUtf8(c.lang));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(WENDREL_CLI), {QStringLiteral("import"), csv, out});
  // A run that does not end within a minute gives no bytes, so the caller's search for the message
  // fails.
  if (!p.waitForFinished(60000)) return {};
  EXPECT_EQ(p.exitCode(), 2);
  return p.readAllStandardError();
}

TEST(CliLanguage, ImportReasonsFollowTheInterfaceLanguageOfTheEnvironment) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString csv = dir.filePath(QStringLiteral("bad.csv"));
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("from,to,probability\na,b,x\n");
  file.close();
  // LANGUAGE wins over LANG, so "en" gives English under ja_JP.UTF-8, but it has no effect once
  // LC_ALL names the C locale.
  const EnvCase cases[] = {
      {"", "", "en_US.UTF-8", true},
      {"en", "", "ja_JP.UTF-8", true},
      {"de:en", "", "de_DE.UTF-8", true},
      {"", "", "ja_JP.UTF-8", false},
      {"ja:en", "", "en_US.UTF-8", false},
      {"en", "C.UTF-8", "en_US.UTF-8", false},  // the C locale keeps the texts as they are
      {"", "C", "", false},
      {"", "", "", false},
  };
  const QByteArray english = "bad.csv:2:5: not a number: \"x\"\n";
  const QByteArray japanese = QStringLiteral("bad.csv:2:5: 数値として読めません: 「x」\n").toUtf8();
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " LC_ALL=" + c.lcAll + " LANG=" + c.lang);
    const QByteArray err = ImportError(csv, dir.filePath(QStringLiteral("out.net")), c);
    const QByteArray& expected = c.english ? english : japanese;
    // Searching instead of comparing allows for a directory printed in front of bad.csv.
    EXPECT_TRUE(err.contains(expected)) << err.toStdString();
  }
}

}  // namespace
