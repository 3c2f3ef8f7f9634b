// The English help file that the build compiles beside the Japanese one:
// it must hold every page and anchor the Japanese file holds, so that links
// and topics work the same whichever file Help opens, and its contents and
// index must open in a viewer.

#include "help_file.h"

#include <gtest/gtest.h>

#include "compiled_help.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

#ifdef WENDREL_PROGRAM_FILE

// /usr/bin/wendrel.chm -> /usr/bin/wendrel_en.chm
QString BuiltEnglishHelpFile() {
  const QFileInfo japanese(HelpFilePath(QStringLiteral(WENDREL_PROGRAM_FILE)));
  return japanese.dir().filePath(japanese.completeBaseName() + QStringLiteral("_en.chm"));
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The ids a page defines, which other pages and the contents link to.
QSet<QString> Anchors(const QString& page) {
  QSet<QString> ids;
  const QRegularExpression id(QStringLiteral(R"re(\sid="([^"]+)")re"));
  for (const QRegularExpressionMatch& m : id.globalMatch(page)) ids.insert(m.captured(1));
  return ids;
}

// The records of a compiled help file's #SYSTEM file, by code: the contents
// file (0), the index file (1), the default topic (2), the title (3) and the
// language (4), as a viewer finds them.
std::map<int, QByteArray> SystemRecords(const QByteArray& system) {
  std::map<int, QByteArray> records;
  auto u16 = [&](qsizetype at) { return int(uint8_t(system[at]) | uint8_t(system[at + 1]) << 8); };
  for (qsizetype at = 4; at + 4 <= system.size();) {
    const int code = u16(at);
    const int length = u16(at + 2);
    if (at + 4 + length > system.size()) break;
    records[code] = system.mid(at + 4, length);
    at += 4 + length;
  }
  return records;
}

// A record's text without its terminating NUL.
QByteArray RecordText(const QByteArray& record) {
  const qsizetype end = record.indexOf('\0');
  return end < 0 ? record : record.left(end);
}

// Both help files unpacked once for all tests.
class EnglishHelpFile : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_japanese = std::make_unique<QTemporaryDir>();
    s_english = std::make_unique<QTemporaryDir>();
    s_error.clear();
    s_extracted = ExtractHelpFile(HelpFilePath(QStringLiteral(WENDREL_PROGRAM_FILE)),
                                  s_japanese->path(), &s_error) &&
                  ExtractHelpFile(BuiltEnglishHelpFile(), s_english->path(), &s_error);
  }
  static void TearDownTestSuite() {
    s_japanese.reset();
    s_english.reset();
  }
  void SetUp() override {
    if (!s_extracted && s_error.empty())
      GTEST_SKIP() << "extract_chmLib (libchm-bin) is needed to read the help files";
    ASSERT_TRUE(s_extracted) << s_error;
  }

  static QString Japanese(const QString& name) { return s_japanese->filePath(name); }
  static QString English(const QString& name) { return s_english->filePath(name); }
  static QStringList Pages(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  }

  static std::unique_ptr<QTemporaryDir> s_japanese;
  static std::unique_ptr<QTemporaryDir> s_english;
  static bool s_extracted;
  static std::string s_error;
};

std::unique_ptr<QTemporaryDir> EnglishHelpFile::s_japanese;
std::unique_ptr<QTemporaryDir> EnglishHelpFile::s_english;
bool EnglishHelpFile::s_extracted = false;
std::string EnglishHelpFile::s_error;

TEST(EnglishHelpFilePlace, IsTheProgramsBaseNameWithEnBesideTheJapaneseOne) {
  const QByteArray bytes = ReadAll(BuiltEnglishHelpFile());
  ASSERT_FALSE(bytes.isEmpty()) << BuiltEnglishHelpFile().toStdString();
  EXPECT_TRUE(bytes.startsWith("ITSF")) << "not a compiled HTML help file";
}

// Every page and every anchor of the Japanese file, which the contents, the
// index and the pages' links point to, is in the English file under the
// same name, with the style sheet they use.
TEST_F(EnglishHelpFile, HoldsEveryPageAndAnchorOfTheJapaneseFile) {
  const QStringList pages = Pages(*s_japanese);
  ASSERT_GE(pages.size(), 10) << "the Japanese file has too few pages to compare with";
  EXPECT_EQ(Pages(*s_english), pages);
  EXPECT_FALSE(ReadAll(English(QStringLiteral("style.css"))).isEmpty()) << "style.css";
  for (const QString& page : pages) {
    const QSet<QString> japanese = Anchors(QString::fromUtf8(ReadAll(Japanese(page))));
    const QSet<QString> english = Anchors(QString::fromUtf8(ReadAll(English(page))));
    for (const QString& id : japanese)
      EXPECT_TRUE(english.contains(id)) << page.toStdString() << "#" << id.toStdString();
  }
}

// The viewer opens the contents and the index that #SYSTEM names; every
// entry of both, and every link of every page, leads to a page and an anchor
// that exist.
TEST_F(EnglishHelpFile, ContentsIndexAndLinksLeadToExistingTopics) {
  const std::map<int, QByteArray> system =
      SystemRecords(ReadAll(English(QStringLiteral("#SYSTEM"))));
  ASSERT_TRUE(system.count(0) && system.count(1) && system.count(2))
      << "#SYSTEM lacks contents, index or default topic";
  const QString contents = QString::fromLatin1(RecordText(system.at(0)));
  const QString index = QString::fromLatin1(RecordText(system.at(1)));
  EXPECT_EQ(contents.toStdString(), "toc.hhc");
  EXPECT_EQ(index.toStdString(), "keywords.hhk");
  EXPECT_EQ(RecordText(system.at(2)).toStdString(), "index.html");
  ASSERT_TRUE(system.count(3) && system.count(4)) << "#SYSTEM lacks title or language";
  EXPECT_EQ(RecordText(system.at(3)).toStdString(), "Wendrel Help");
  EXPECT_EQ(uint8_t(system.at(4)[0]) | uint8_t(system.at(4)[1]) << 8, 0x409)
      << "not marked English";

  std::map<QString, QSet<QString>> anchors;
  for (const QString& page : Pages(*s_english))
    anchors[page] = Anchors(QString::fromUtf8(ReadAll(English(page))));
  auto exists = [&](const QString& target) {
    const qsizetype hash = target.indexOf(u'#');
    const QString page = hash < 0 ? target : target.left(hash);
    const auto found = anchors.find(page);
    return found != anchors.end() && (hash < 0 || found->second.contains(target.mid(hash + 1)));
  };

  // Both sitemaps are plain ASCII, so they read the same in code page 1252.
  for (const QString& sitemap : {contents, index}) {
    const std::string text = ReadAll(English(sitemap)).toStdString();
    const std::vector<std::string> locals = SitemapParams(text, "Local");
    EXPECT_GT(locals.size(), 20u) << sitemap.toStdString();
    EXPECT_EQ(SitemapNames(text).size(), locals.size()) << sitemap.toStdString();
    for (const std::string& local : locals)
      EXPECT_TRUE(exists(QString::fromStdString(local))) << sitemap.toStdString() << ": " << local;
  }

  const QRegularExpression link(QStringLiteral(R"re(href="([^"#:]*)(#[^"]*)?")re"));
  for (const auto& [page, ids] : anchors) {
    const QString text = QString::fromUtf8(ReadAll(English(page)));
    for (const QRegularExpressionMatch& m : link.globalMatch(text)) {
      const QString target = (m.captured(1).isEmpty() ? page : m.captured(1)) + m.captured(2);
      if (target.endsWith(QStringLiteral(".css"))) continue;
      EXPECT_TRUE(exists(target)) << page.toStdString() << " links to " << target.toStdString();
    }
  }
}

// The contents and the index give the English manual's names, as written.
TEST_F(EnglishHelpFile, ContentsAndIndexReadAsTheManualWritesThem) {
  for (const char* name : {"toc.hhc", "keywords.hhk"}) {
    const QByteArray source =
        ReadAll(QStringLiteral(WENDREL_MANUAL_DIR "/en/") + QLatin1String(name));
    const std::vector<std::string> expected = SitemapNames(source.toStdString());
    ASSERT_GT(expected.size(), 20u) << name;
    EXPECT_EQ(SitemapNames(ReadAll(English(QLatin1String(name))).toStdString()), expected) << name;
  }
  // A viewer prefers a binary keyword index where the compiler made one.
  const QByteArray btree = ReadAll(English(QStringLiteral("$WWKeywordLinks/BTree")));
  if (!btree.isEmpty()) {
    std::vector<std::string> expected =
        SitemapNames(ReadAll(QStringLiteral(WENDREL_MANUAL_DIR "/en/keywords.hhk")).toStdString());
    std::vector<std::string> keywords = BinaryIndexKeywords(btree);
    std::sort(expected.begin(), expected.end());
    std::sort(keywords.begin(), keywords.end());
    EXPECT_EQ(keywords, expected) << "the binary index";
  }
}

// Whether a character belongs to Japanese writing: kana (full and half
// width), the ideographs, and the Japanese punctuation and full-width forms.
bool IsJapanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

TEST(EnglishHelpFileText, JapaneseCharactersAreFound) {
  for (char32_t c : {U'あ', U'ア', U'ｱ', U'ﾟ', U'確', U'「', U'。', U'、', U'（', U'　'})
    EXPECT_TRUE(IsJapanese(c)) << uint32_t(c);
  for (char32_t c :
       {U'a', U'\u00e9', U'\u2212', U'\u2026', U'\u00d7', U'\u03c0', U'\u2211', U'\u25b6'})
    EXPECT_FALSE(IsJapanese(c)) << uint32_t(c);
}

// Every page, the contents and the index of the English file are valid
// UTF-8 (ASCII for the latter two) without a Japanese character, and the
// pages say that they are English.
TEST_F(EnglishHelpFile, HasNoJapaneseCharacter) {
  QStringList files = Pages(*s_english);
  files << QStringLiteral("toc.hhc") << QStringLiteral("keywords.hhk")
        << QStringLiteral("style.css");
  for (const QString& name : files) {
    const QByteArray bytes = ReadAll(English(name));
    ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    EXPECT_FALSE(utf8.hasError()) << name.toStdString() << " is not UTF-8";
    const QList<uint> characters = text.toUcs4();
    const auto japanese = std::find_if(characters.begin(), characters.end(),
                                       [](uint c) { return IsJapanese(char32_t(c)); });
    if (japanese != characters.end()) {
      const qsizetype at = japanese - characters.begin();
      ADD_FAILURE() << name.toStdString() << ": Japanese text near \""
                    << QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()) +
                                             std::max<qsizetype>(0, at - 30),
                                         40)
                           .toStdString()
                    << "\"";
    }
    if (name.endsWith(QStringLiteral(".html"))) {
      EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"en\">"))) << name.toStdString();
    } else if (!name.endsWith(QStringLiteral(".css"))) {
      EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; }))
          << name.toStdString() << " is not plain ASCII";
    }
  }
}

#endif

}  // namespace
