#include <gtest/gtest.h>

#include <string>

#include "archive.h"
#include "doc_fixtures.h"
#include "net_records.h"
#include "texts_doc.h"
#include "wendrel_doc.h"

namespace {

QByteArray Written(const std::string& text) {
  CArchive ar;
  ar.WriteString(text);
  return ar.Buffer();
}

std::string ReadBack(const QByteArray& bytes) {
  CArchive ar(bytes);
  return ar.ReadString();
}

TEST(FileFormat, NewDocumentIsTheFiftyEightByteFile) {
  CWendrelDoc doc;
  const QByteArray expected =
      Hex("66 00 00 00  00 00 00 00 00 00 F0 3F  00000000 00000000 00000000 00000000"
          "00  90 01 00 00  58 02 00 00  00  03 30 2E 31  01 00 00 00  01 00 00 00"
          "00 00 00 00  00 00 00 00");
  ASSERT_EQ(expected.size(), 58);
  EXPECT_EQ(doc.SaveToBuffer().toHex(' '), expected.toHex(' '));
}

TEST(FileFormat, WindowRectangleComesFromTheHostOrTheLastRead) {
  CWendrelDoc doc;
  FakeHost host;
  host.rect = {-8, 3, 612, 0x12345};
  doc.SetHost(&host);
  EXPECT_EQ(doc.SaveToBuffer().mid(12, 16).toHex(' '),
            Hex("F8 FF FF FF 03 00 00 00 64 02 00 00 45 23 01 00").toHex(' '));

  CWendrelDoc reader;
  QString error;
  ASSERT_TRUE(reader.LoadFromBuffer(doc.SaveToBuffer(), &error));
  EXPECT_EQ(reader.WindowRect(), host.rect);
  EXPECT_EQ(reader.SaveToBuffer().mid(12, 16), doc.SaveToBuffer().mid(12, 16));
}

TEST(FileFormat, NodeAndArcRecords) {
  CNetwork net;
  NodeHandle a = AddNode(net, NODE_STATE, {100, 50}, "A");
  NodeHandle b = AddNode(net, NODE_INITIAL, {-1, 7}, "");
  AddArc(net, a, b, 0.5);
  AddArc(net, b, a, 0.25, "p", 0x00FF8040);

  CArchive ar;
  WriteNetwork(ar, net);
  const QByteArray expected =
      Hex("02 00 00 00"
          "00 00 00 00  64 00 00 00  32 00 00 00  01 41"
          "01 00 00 00  FF FF FF FF  07 00 00 00  00"
          "02 00 00 00"
          "00 00 00 00 00 00 E0 3F  00  00 00 00 00  00 00 00 00  01 00 00 00"
          "00 00 00 00 00 00 D0 3F  01 70  40 80 FF 00  01 00 00 00  00 00 00 00");
  EXPECT_EQ(ar.Buffer().toHex(' '), expected.toHex(' '));
  EXPECT_EQ(a->m_index, 0);
  EXPECT_EQ(b->m_index, 1);
}

TEST(FileFormat, LengthPrefixes) {
  const struct {
    int length;
    const char* prefix;
  } cases[] = {
      {0, "00"},
      {3, "03"},
      {254, "FE"},
      {255, "FF FF 00"},
      {65533, "FF FD FF"},
      {65534, "FF FF FF FE FF 00 00"},
      {70000, "FF FF FF 70 11 01 00"},
  };
  for (const auto& c : cases) {
    const std::string text(static_cast<size_t>(c.length), 'x');
    const QByteArray bytes = Written(text);
    const QByteArray prefix = Hex(c.prefix);
    EXPECT_EQ(bytes.left(prefix.size()).toHex(' '), prefix.toHex(' ')) << c.length;
    EXPECT_EQ(bytes.size(), prefix.size() + c.length) << c.length;
    EXPECT_EQ(ReadBack(bytes), text) << c.length;
  }
}

// Texts in code page 932 where it holds them; otherwise the UTF-16 form, so
// that nothing typed is lost.
TEST(FileFormat, TextEncodings) {
  const struct {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"0.1", "03 30 2E 31"},
      {"a\\b~c", "05 61 5C 62 7E 63"},
      {"ｶﾀｶﾅ", "04 B6 C0 B6 C5"},
      {"状態", "04 8F F3 91 D4"},
      {"①", "02 87 40"},
      {"A😀", "FF FE FF 03 41 00 3D D8 00 DE"},
      // The yen sign and the overline would come back as \ and ~.
      {"¥", "FF FE FF 01 A5 00"},
      {"‾", "FF FE FF 01 3E 20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written(c.utf8).toHex(' '), Hex(c.bytes).toHex(' ')) << c.utf8;
    EXPECT_EQ(ReadBack(Hex(c.bytes)), c.utf8) << c.utf8;
  }
}

TEST(FileFormat, ReadsEveryFormOfLengthPrefix) {
  const struct {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"FF 03 00 61 62 63", "abc"},
      {"FF FF FF 03 00 00 00 61 62 63", "abc"},
      {"FF FE FF 02 8A 72 4B 61", "犊態"},
      {"FF FE FF FF 02 00 41 00 42 00", "AB"},
      {"FF FE FF FF FF FF 01 00 00 00 41 00", "A"},
      {"FF FE FF 00", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBack(Hex(c.bytes)), c.utf8) << c.bytes;
}

TEST(FileFormat, RejectsBrokenStrings) {
  const struct {
    const char* bytes;
    CArchiveException::Cause cause;
  } cases[] = {
      {"", CArchiveException::endOfFile},
      {"05 61 62", CArchiveException::endOfFile},
      {"FF 10", CArchiveException::endOfFile},
      {"FF FF FF FF FF FF 7F 61", CArchiveException::endOfFile},
      {"FF FE FF FF FF FF FF FF FF 7F 41 00", CArchiveException::endOfFile},
      {"FF FE FF 02 41 00 42", CArchiveException::endOfFile},  // an odd number of bytes
      {"FF FE FF 01 3D D8", CArchiveException::badFormat},     // a lone surrogate
      {"FF FE FF 02 00 DE 41 00", CArchiveException::badFormat},
      {"01 80", CArchiveException::badFormat},  // not code page 932
      {"01 FD", CArchiveException::badFormat},
      {"01 81", CArchiveException::badFormat},  // a lead byte without its trail
      {"02 81 20", CArchiveException::badFormat},
  };
  for (const auto& c : cases) {
    try {
      ReadBack(Hex(c.bytes));
      ADD_FAILURE() << c.bytes << " was accepted";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.bytes;
    }
  }
}

}  // namespace
