#pragma once

#include <QByteArray>
#include <vector>

class QAbstractItemModel;

// Rows of a table as CSV text (UTF-8, comma-separated, one line per row,
// "\n" between lines): first the column titles, then the rows asked for, in
// the order given. Each cell is the model's value of `valueRole`: a double
// is written with the fewest digits that read back to the same number, an
// integer as it is, a text quoted where CSV needs it (AppendCsvField), and a
// cell without a value as an empty field.
QByteArray TableCsv(const QAbstractItemModel& model, const std::vector<int>& rows, int valueRole);
