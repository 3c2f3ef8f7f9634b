#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain_file.h"

// Records of comma-, semicolon- or tab-separated text, as spreadsheets write
// it: fields may be quoted ("a ""b""" is a "b"), and a quoted field may hold
// separators and line breaks. Blanks around a field are not part of it;
// blank lines are skipped.
struct CsvField {
  std::string text;
  size_t offset = 0;  // of the field's first character in the text
  bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

class CsvReader {
 public:
  // `text` must outlive the reader. The separator is the one of ',', ';'
  // and tab that the first line holds most often (',' when it holds none).
  explicit CsvReader(std::string_view text);
  // With the separator given: ',', ';' or tab; ' ' for runs of blanks
  // (spaces or tabs), where blanks at either end of a line separate nothing.
  CsvReader(std::string_view text, char separator);

  // The next record into `record`; false at the end or on an error, which
  // Error() then holds.
  bool Next(CsvRecord& record);
  const std::optional<FormatError>& Error() const { return m_error; }
  std::string_view Source() const { return m_text; }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
  char m_separator = ',';
  bool m_blankRuns = false;
  std::optional<FormatError> m_error;
};
