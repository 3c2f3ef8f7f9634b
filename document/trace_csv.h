#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>

// The probabilities over the steps as CSV, the same from the command line and
// from the plot: a header "step,NAME,..." and a row "k,p,..." for each step,
// the numbers as "%.17g" prints them in the C locale.

// A text as a CSV field, quoted only when it holds a comma, a quote or a line
// break.
QByteArray CsvField(const std::string& text);
// The header; a name with a comma, a quote or a line break is quoted.
QByteArray TraceCsvHeader(const std::vector<std::string>& names);
// Appends the row of one step.
void AppendTraceCsvRow(QByteArray& out, int32_t step, std::span<const double> values);
