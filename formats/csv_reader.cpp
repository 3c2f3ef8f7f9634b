/*
 * Splits delimited text into records, one per call, copying field text out of a source it only
 * views. A constructor fixes the separator, given or guessed from the first line; a given space
 * turns on blank-run mode, where runs of spaces or tabs separate. Next() starts at m_pos, skips
 * blank lines, gathers fields and moves m_pos past the line end. An error leaves m_pos at the
 * failing record, so a further call fails there again.
 */
#include "csv_reader.h"

#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

// Counts up to the first line end outside quotes and ignores separators inside quotes. Ties favour
// the comma, then the semicolon: one comma, two semicolons and two tabs give ';'.
char ChooseSeparator(std::string_view text) {
  size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (IsLineEnd(c)) break;
    comma += c == ',';
    semicolon += c == ';';
    tab += c == '\t';
  }
  if (semicolon > comma && semicolon >= tab) return ';';
  if (tab > comma && tab > semicolon) return '\t';
  return ',';
}

}  // namespace

CsvReader::CsvReader(std::string_view text) : m_text(text), m_separator(ChooseSeparator(text)) {}

CsvReader::CsvReader(std::string_view text, char separator)
    : m_text(text), m_separator(separator), m_blankRuns(separator == ' ') {}

bool CsvReader::Next(CsvRecord& record) {
  record.clear();
  const std::string_view t = m_text;
  const size_t n = t.size();
  // A tab that separates is not blank, or empty fields would vanish: with tab as the separator,
  // two tabs alone make a record of three empty fields.
  const auto blank = [this](char c) { return IsBlank(c) && (m_blankRuns || c != m_separator); };
  // Skip blank lines.
  for (;;) {
    size_t p = m_pos;
    while (p < n && blank(t[p])) ++p;
    if (p < n && IsLineEnd(t[p])) {
      m_pos = p + 1;
      continue;
    }
    if (p >= n) {
      m_pos = n;
      return false;
    }
    break;
  }
  size_t p = m_pos;
  for (;;) {
    while (p < n && blank(t[p])) ++p;
    CsvField field;
    field.offset = p;
    if (p < n && t[p] == '"') {
      field.quoted = true;
      ++p;
      for (;;) {
        if (p >= n) {
          m_error = ErrorAt(t, field.offset, Text(formats_text::kUnterminatedQuote));
          return false;
        }
        if (t[p] == '"') {
          if (p + 1 < n && t[p + 1] == '"') {
            field.text += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field.text += t[p++];
      }
      const size_t closed = p;
      while (p < n && blank(t[p])) ++p;
      // The blanks just skipped were the separator here, so the next field starts at p with
      // nothing more to step over.
      if (m_blankRuns && p > closed && p < n && !IsLineEnd(t[p])) {
        record.push_back(std::move(field));
        continue;
      }
      if (p < n && (m_blankRuns || t[p] != m_separator) && !IsLineEnd(t[p])) {
        m_error = ErrorAt(t, p, Text(formats_text::kTextAfterQuote));
        return false;
      }
    } else {
      const size_t start = p;
      while (p < n && !(m_blankRuns ? IsBlank(t[p]) : t[p] == m_separator) && !IsLineEnd(t[p])) ++p;
      if (m_blankRuns) {
        field.text.assign(t.substr(start, p - start));
        record.push_back(std::move(field));
        while (p < n && IsBlank(t[p])) ++p;
        if (p < n && !IsLineEnd(t[p])) continue;
        if (p < n && t[p] == '\r' && p + 1 < n && t[p + 1] == '\n') ++p;
        m_pos = p < n ? p + 1 : n;
        return true;
      }
      size_t end = p;
      while (end > start && blank(t[end - 1])) --end;
      field.text.assign(t.substr(start, end - start));
    }
    record.push_back(std::move(field));
    // A separator opens another field even at the end of a line, so "a," gives two fields, the
    // second empty.
    if (p < n && t[p] == m_separator) {
      ++p;
      continue;
    }
    // The end of the line, or of the text.
    if (p < n && t[p] == '\r' && p + 1 < n && t[p + 1] == '\n') ++p;
    m_pos = p < n ? p + 1 : n;
    return true;
  }
}
