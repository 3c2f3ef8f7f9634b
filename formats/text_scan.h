#pragma once

#include "ui_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "chain_file.h"
#include "text_values.h"

// Places and texts in the text formats. Numbers are read and written by
// text_values.h, in the C locale whatever the process locale.

// Line and column, both from 1, of the byte at `offset`. Lines end at "\n",
// "\r\n" or "\r"; columns count characters, not bytes.
void LineColumn(std::string_view text, size_t offset, int* line, int* column);
FormatError ErrorAt(std::string_view text, size_t offset, const QString& message);
// The offset of the first byte that is not part of UTF-8 text, or npos.
size_t FindInvalidUtf8(std::string_view text);
// The text without a UTF-8 byte order mark, or the error of a text that is
// not UTF-8 or holds a NUL byte.
std::optional<FormatError> CheckText(std::string_view* text);

// A name or a value as the messages quote it: in 「」, on one line (line
// breaks and other control characters escaped), cut after 60 bytes.
QString Quoted(std::string_view text);
