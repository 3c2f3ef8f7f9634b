#include "trace_csv.h"

#include "text_values.h"

QByteArray TraceCsvHeader(const std::vector<std::string>& names) {
  std::string out = "step";
  for (const std::string& name : names) {
    out += ',';
    AppendCsvField(out, name);
  }
  out += '\n';
  return QByteArray::fromStdString(out);
}

void AppendTraceCsvRow(QByteArray& out, int32_t step, std::span<const double> values) {
  out += QByteArray::number(step);
  char buffer[kNumberChars];
  for (const double v : values) {
    out += ',';
    out.append(buffer, WriteNumber(buffer, v) - buffer);
  }
  out += '\n';
}
