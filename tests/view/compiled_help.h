#pragma once

// Reading a compiled HTML help file the way a viewer does, for the tests of
// the help files the build places beside the program.

#include <gtest/gtest.h>

#include "cp932.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The values of one parameter of a sitemap's entries (<param name="Name"
// value="...">), in order.
inline std::vector<std::string> SitemapParams(const std::string& text, const char* param) {
  std::vector<std::string> values;
  const QRegularExpression pattern(
      QStringLiteral(R"re(<param name="%1" value="([^"]*)">)re").arg(QString::fromLatin1(param)));
  for (const QRegularExpressionMatch& m : pattern.globalMatch(QString::fromStdString(text)))
    values.push_back(m.captured(1).toStdString());
  return values;
}

inline std::vector<std::string> SitemapNames(const std::string& text) {
  return SitemapParams(text, "Name");
}

// The keywords of a binary keyword index ($WWKeywordLinks/BTree): UTF-16
// texts in the listing blocks that follow its header.
inline std::vector<std::string> BinaryIndexKeywords(const QByteArray& btree) {
  std::vector<std::string> keywords;
  constexpr int kHeader = 0x4C;
  constexpr int kBlock = 2048;
  if (btree.size() < kHeader) return keywords;
  auto u16 = [&](qsizetype at) {
    return static_cast<uint16_t>(uint8_t(btree[at]) | uint8_t(btree[at + 1]) << 8);
  };
  auto u32 = [&](qsizetype at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  const uint32_t lastListingBlock = u32(0x1A);
  for (uint32_t block = 0; block <= lastListingBlock; ++block) {
    const qsizetype start = kHeader + qsizetype(block) * kBlock;
    if (start + kBlock > btree.size()) break;
    const int entries = u16(start + 2);
    qsizetype at = start + 12;
    for (int e = 0; e < entries; ++e) {
      std::u16string word;
      for (; u16(at) != 0; at += 2) word.push_back(char16_t(u16(at)));
      at += 2 + 2 + 2 + 4 + 4;  // end, see-also, depth, comma position, zero
      const uint32_t pairs = u32(at);
      at += 4 + 4 * qsizetype(pairs) + 4 + 4;  // topics, one, the running count
      std::string utf8;
      EXPECT_TRUE(Utf16ToUtf8(word, &utf8));
      keywords.push_back(utf8);
    }
  }
  return keywords;
}

// Unpacks every file of a compiled help file into `dir` with extract_chmLib
// (libchm-bin). Returns false with the reason in `error`; an empty reason
// means that the tool is not installed.
inline bool ExtractHelpFile(const QString& helpFile, const QString& dir, std::string* error) {
  const QString extract = QStandardPaths::findExecutable(QStringLiteral("extract_chmLib"));
  if (extract.isEmpty()) {
    error->clear();
    return false;
  }
  QProcess process;
  process.start(extract, {helpFile, dir});
  if (!process.waitForFinished(60000)) {
    *error = "extract_chmLib did not finish";
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    *error = "extract_chmLib failed: " + process.readAllStandardError().toStdString();
    return false;
  }
  return true;
}
