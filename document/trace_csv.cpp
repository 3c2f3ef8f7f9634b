#include "trace_csv.h"

#include <charconv>

QByteArray CsvField(const std::string& text) {
  const QByteArray raw = QByteArray::fromStdString(text);
  if (!raw.contains(',') && !raw.contains('"') && !raw.contains('\n') && !raw.contains('\r'))
    return raw;
  return '"' + QByteArray(raw).replace("\"", "\"\"") + '"';
}

QByteArray TraceCsvHeader(const std::vector<std::string>& names) {
  QByteArray out = "step";
  for (const std::string& name : names) out += ',' + CsvField(name);
  out += '\n';
  return out;
}

void AppendTraceCsvRow(QByteArray& out, int32_t step, std::span<const double> values) {
  out += QByteArray::number(step);
  char buf[32];
  for (const double v : values) {
    // As "%.17g" prints it, whatever the locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    out += ',';
    out.append(buf, r.ptr - buf);
  }
  out += '\n';
}
