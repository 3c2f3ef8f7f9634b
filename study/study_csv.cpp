/*
 * Builds CSV text by appending to strings, the header from a study and each row from one point.
 * The columns line up only when the point comes from that same study.
 */
#include "study_csv.h"

#include "text_values.h"

std::string StudyCsvHeader(const Study& study) {
  std::string header;
  const std::vector<StudyRange>& ranges = study.Definition().ranges;
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (k) header += ',';
    AppendCsvField(header, ranges[k].variable);
  }
  for (const std::string& name : study.StateNames()) {
    header += ',';
    AppendCsvField(header, name);
  }
  header += ",reason\n";
  return header;
}

void AppendStudyCsvRow(std::string& out, const StudyPoint& point) {
  for (size_t k = 0; k < point.variables.size(); ++k) {
    if (k) out += ',';
    AppendNumber(out, point.variables[k]);
  }
  for (const std::optional<double>& v : point.values) {
    out += ',';
    // The comma is already out, so a missing value still holds its column.
    if (v) AppendNumber(out, *v);
  }
  out += ',';
  AppendCsvField(out, point.reason);
  out += '\n';
}
