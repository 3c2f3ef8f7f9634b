#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>

// The probabilities over the steps as CSV, the same from the command line and
// from the plot: a header "step,NAME,..." and a row "k,p,..." for each step,
// the numbers as "%.17g" prints them in the C locale.

// The header; a name is quoted where CSV needs it (AppendCsvField).
QByteArray TraceCsvHeader(const std::vector<std::string>& names);
// Appends the row of one step.
void AppendTraceCsvRow(QByteArray& out, int32_t step, std::span<const double> values);
