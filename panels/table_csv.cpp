#include "table_csv.h"

#include <charconv>
#include <cmath>

#include <QAbstractItemModel>

#include "text_values.h"

namespace {

void AppendText(QByteArray& out, const QString& text) {
  std::string field;
  AppendCsvField(field, text.toStdString());
  out.append(field.data(), static_cast<qsizetype>(field.size()));
}

void AppendValue(QByteArray& out, const QVariant& value) {
  if (!value.isValid()) return;
  switch (value.typeId()) {
    case QMetaType::Double: {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble()).ptr;
      out.append(buffer, end - buffer);
      return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      out += value.toString().toLatin1();
      return;
    default:
      AppendText(out, value.toString());
      return;
  }
}

}  // namespace

QByteArray TableCsv(const QAbstractItemModel& model, const std::vector<int>& rows, int valueRole) {
  const int columns = model.columnCount();
  QByteArray out;
  for (int c = 0; c < columns; ++c) {
    if (c) out += ',';
    AppendText(out, model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
  }
  out += '\n';
  for (int row : rows) {
    for (int c = 0; c < columns; ++c) {
      if (c) out += ',';
      AppendValue(out, model.data(model.index(row, c), valueRole));
    }
    out += '\n';
  }
  return out;
}
