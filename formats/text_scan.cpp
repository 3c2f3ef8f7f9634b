#include "text_scan.h"

#include <algorithm>

#include "texts_formats.h"
#include "ui_text.h"

void LineColumn(std::string_view text, size_t offset, int* line, int* column) {
  int l = 1, c = 1;
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || (b == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++l;
      c = 1;
    } else if (b != '\r' && (b & 0xC0) != 0x80) {
      ++c;
    }
  }
  *line = l;
  *column = c;
}

FormatError ErrorAt(std::string_view text, size_t offset, const QString& message) {
  FormatError e;
  LineColumn(text, offset, &e.line, &e.column);
  e.message = message;
  return e;
}

size_t FindInvalidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else {
      return i;
    }
    if (i + len > n) return i;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += len;
  }
  return std::string_view::npos;
}

std::optional<FormatError> CheckText(std::string_view* text) {
  if (text->starts_with("\xEF\xBB\xBF")) text->remove_prefix(3);
  const size_t bad = FindInvalidUtf8(*text);
  if (bad != std::string_view::npos) return ErrorAt(*text, bad, Text(formats_text::kNotUtf8));
  const size_t nul = text->find('\0');
  if (nul != std::string_view::npos) return ErrorAt(*text, nul, Text(formats_text::kNulByte));
  return std::nullopt;
}

QString Quoted(std::string_view text) {
  constexpr size_t kLongest = 60;
  const std::string line = OneLine(text);
  text = line;
  size_t cut = std::min(text.size(), kLongest);
  // Never in the middle of a character.
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(cut));
  if (cut < text.size()) s += QStringLiteral("…");
  return Text(formats_text::kQuoted).arg(s);
}

QString FormatError::Text() const {
  QString text = message;
  if (line > 0 && column > 0)
    text = ::Text(formats_text::kAtLineColumn).arg(line).arg(column).arg(message);
  else if (line > 0)
    text = ::Text(formats_text::kAtLine).arg(line).arg(message);
  if (!companion.isEmpty()) text = ::Text(formats_text::kInCompanion).arg("." + companion, text);
  return text;
}
