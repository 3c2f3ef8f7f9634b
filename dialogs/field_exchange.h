#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Reading and writing the numbers that dialog fields exchange with their
// members, independently of the process locale.

// A whole number as a field holds it: only the first 31 characters count;
// blanks and tabs may stand around the digits; a number that reads as 0 must
// be written with a "0" as its first non-blank character. A signed value out
// of the 32-bit range is clamped to it, so that a range check can name it.
std::optional<int32_t> ReadSignedField(const QString& text);
// The same for an unsigned field: a sign of minus fails, and so does a value
// beyond the 32-bit range.
std::optional<uint32_t> ReadUnsignedField(const QString& text);

// A floating-point number with blanks and tabs around it and nothing else.
std::optional<double> ReadDoubleField(const QString& text);
// The value written as "%.*g" with 15 significant digits in the C locale.
QString FormatDoubleField(double value);
