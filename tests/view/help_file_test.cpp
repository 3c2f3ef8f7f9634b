#include "help_file.h"

#include <gtest/gtest.h>

#include "compiled_help.h"
#include "cp932.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PathCase {
  const char* program;
  const char* help;
};

TEST(HelpFilePath, IsTheProgramsBaseNameWithChmInTheProgramsDirectory) {
  const PathCase cases[] = {
      {"/usr/bin/wendrel", "/usr/bin/wendrel.chm"},
      {"/usr/local/bin/wendrel.bin", "/usr/local/bin/wendrel.chm"},
      {"/opt/wendrel-1.02/bin/wendrel", "/opt/wendrel-1.02/bin/wendrel.chm"},
      {"/opt/tools/wendrel.v2.exe", "/opt/tools/wendrel.v2.chm"},
      {"/home/ユーザー/ﾂｰﾙ/wendrel", "/home/ユーザー/ﾂｰﾙ/wendrel.chm"},
      {"/tmp/a dir/wendrel", "/tmp/a dir/wendrel.chm"},
      {"/usr/bin/.wendrel", "/usr/bin/.wendrel.chm"},
      {"wendrel", "wendrel.chm"},
      {"/wendrel", "/wendrel.chm"},
      {"", ""},
      {"/usr/bin/", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(HelpFilePath(QString::fromUtf8(c.program)).toStdString(), std::string(c.help))
        << "program " << c.program;
  }
}

// Runs the command for a program in `dir` and returns the URLs it asked to open.
std::vector<QUrl> OpenedFor(const QString& programPath) {
  std::vector<QUrl> opened;
  OpenHelpFileFor(programPath, [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  return opened;
}

TEST(OpenHelpFile, OpensTheHelpFileBesideTheProgramOnlyWhenItExists) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath(QStringLiteral("wendrel"));

  EXPECT_TRUE(OpenedFor(program).empty()) << "no help file yet";

  // A directory of that name is not a help file either.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("wendrel.chm")));
  EXPECT_TRUE(OpenedFor(program).empty());
  ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("wendrel.chm")));

  QFile help(dir.filePath(QStringLiteral("wendrel.chm")));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  const std::vector<QUrl> opened = OpenedFor(program);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(opened[0].toLocalFile().toStdString(),
            dir.filePath(QStringLiteral("wendrel.chm")).toStdString());
}

TEST(HelpFilePath, TheEnglishManualCarriesEnAfterTheBaseName) {
  const PathCase cases[] = {
      {"/usr/bin/wendrel", "/usr/bin/wendrel_en.chm"},
      {"/usr/local/bin/wendrel.bin", "/usr/local/bin/wendrel_en.chm"},
      {"/usr/bin/.wendrel", "/usr/bin/.wendrel_en.chm"},
      {"", ""},
      {"/usr/bin/", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(HelpFilePath(QString::fromUtf8(c.program), UiLanguage::English).toStdString(),
              std::string(c.help))
        << "program " << c.program;
    EXPECT_EQ(HelpFilePath(QString::fromUtf8(c.program), UiLanguage::Japanese),
              HelpFilePath(QString::fromUtf8(c.program)));
  }
}

// In English the English manual opens, and the Japanese one when there is no
// English one; in Japanese always the Japanese one.
TEST(OpenHelpFile, OpensTheManualInTheInterfaceLanguageFallingBackToTheJapaneseOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath(QStringLiteral("wendrel"));
  const auto opened = [&](UiLanguage language) {
    std::vector<QString> files;
    OpenHelpFileFor(
        program,
        [&](const QUrl& url) {
          files.push_back(url.fileName());
          return true;
        },
        language);
    return files;
  };
  const auto create = [&](const char* name) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  create("wendrel_en.chm");
  EXPECT_EQ(opened(UiLanguage::English), std::vector<QString>{"wendrel_en.chm"});
  EXPECT_TRUE(opened(UiLanguage::Japanese).empty()) << "no Japanese manual yet";
  create("wendrel.chm");
  EXPECT_EQ(opened(UiLanguage::English), std::vector<QString>{"wendrel_en.chm"});
  EXPECT_EQ(opened(UiLanguage::Japanese), std::vector<QString>{"wendrel.chm"});
  ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("wendrel_en.chm"))));
  EXPECT_EQ(opened(UiLanguage::English), std::vector<QString>{"wendrel.chm"});
}

TEST(OpenHelpFile, PassesCharactersThatAShellWouldReadAsPartOfThePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString sub = dir.filePath(QStringLiteral("a b;$(x)&'#%"));
  ASSERT_TRUE(QDir().mkpath(sub));
  QFile help(sub + QStringLiteral("/wendrel.chm"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();

  const std::vector<QUrl> opened = OpenedFor(sub + QStringLiteral("/wendrel"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toLocalFile().toStdString(),
            (sub + QStringLiteral("/wendrel.chm")).toStdString());
}

#ifdef WENDREL_PROGRAM_FILE
// The build compiles the manual into the help file beside the program; the
// path the program derives from its own file must find that compiled file.
TEST(HelpFile, TheBuildPlacesACompiledHelpFileBesideTheProgram) {
  QFile help(HelpFilePath(QStringLiteral(WENDREL_PROGRAM_FILE)));
  ASSERT_TRUE(help.open(QIODevice::ReadOnly)) << help.fileName().toStdString();
  const QByteArray bytes = help.readAll();
  EXPECT_TRUE(bytes.startsWith("ITSF")) << "not a compiled HTML help file";
  for (const char* page :
       {"/index.html", "/drawing.html", "/dialogs.html", "/calculation.html", "/variables.html",
        "/study.html", "/view.html", "/files.html", "/cli.html", "/style.css"}) {
    EXPECT_TRUE(bytes.contains(page)) << "missing page " << page;
  }
}

// The keyword index of the built help file, as a viewer reads it: the binary
// index where there is one (viewers prefer it), otherwise the sitemap in the
// help file's code page 932. Either must give the manual's keywords, not
// "???" or "Tab ?L?[".
TEST(HelpFile, TheKeywordIndexReadsAsTheManualWritesIt) {
  QFile source(QStringLiteral(WENDREL_MANUAL_DIR "/keywords.hhk"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const std::vector<std::string> expected = SitemapNames(source.readAll().toStdString());
  ASSERT_GT(expected.size(), 20u);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string error;
  if (!ExtractHelpFile(HelpFilePath(QStringLiteral(WENDREL_PROGRAM_FILE)), dir.path(), &error)) {
    if (error.empty()) GTEST_SKIP() << "extract_chmLib (libchm-bin) is needed to read the index";
    FAIL() << error;
  }

  QFile btree(dir.filePath(QStringLiteral("$WWKeywordLinks/BTree")));
  if (btree.open(QIODevice::ReadOnly)) {
    std::vector<std::string> keywords = BinaryIndexKeywords(btree.readAll());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(keywords.begin(), keywords.end());
    EXPECT_EQ(keywords, sorted) << "the binary index";
    return;
  }
  QFile sitemap(dir.filePath(QStringLiteral("keywords.hhk")));
  ASSERT_TRUE(sitemap.open(QIODevice::ReadOnly));
  const QByteArray bytes = sitemap.readAll();
  std::string utf8;
  ASSERT_TRUE(Cp932ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size())), &utf8));
  EXPECT_EQ(SitemapNames(utf8), expected) << "the sitemap in code page 932";
}
#endif

}  // namespace
