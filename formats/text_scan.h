#pragma once

#include "ui_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "chain_file.h"

// Numbers and places in the text formats. Numbers are read and written in
// the C locale whatever the process locale.

// "%.17g": enough digits for every double to read back to the same bits.
std::string FormatNumber(double v);
// The whole of `text` as a double: an optional sign, digits with a point
// and an exponent, or inf, infinity and nan. Nothing else may surround it.
std::optional<double> ParseNumber(std::string_view text);
// The whole of `text` as a decimal integer with an optional sign.
std::optional<int64_t> ParseInteger(std::string_view text);

// Line and column, both from 1, of the byte at `offset`. Lines end at "\n",
// "\r\n" or "\r"; columns count characters, not bytes.
void LineColumn(std::string_view text, size_t offset, int* line, int* column);
FormatError ErrorAt(std::string_view text, size_t offset, const QString& message);
// The offset of the first byte that is not part of UTF-8 text, or npos.
size_t FindInvalidUtf8(std::string_view text);
// The text without a UTF-8 byte order mark, or the error of a text that is
// not UTF-8 or holds a NUL byte.
std::optional<FormatError> CheckText(std::string_view* text);


// A name or a value as the messages quote it.
QString Quoted(std::string_view text);
