// The edge list and the transition matrix as CSV.
#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "chain_formats.h"
#include "chain_rows.h"
#include "csv_reader.h"
#include "import_support.h"
#include "text_scan.h"
#include "texts_formats.h"

namespace {

constexpr size_t kMatrixMaxStates = 5000;

QString NumberMessage(const std::string& field) {
  if (field.empty()) return Text(formats_text::kNoNumber);
  return Text(formats_text::kNotNumber).arg(Quoted(field));
}

QString PairMessage(const std::string& from, const std::string& to) {
  return Text(formats_text::kDuplicatePair).arg(Quoted(from), Quoted(to));
}

CNetNode StateNamed(std::string name) {
  CNetNode node;
  node.m_name = std::move(name);
  return node;
}

// Warnings every matrix-like export gives.
void WarnAboutRows(const ChainRows& rows, bool byName, QStringList& warnings) {
  const QString improper = ImproperRowsWarning(rows);
  if (!improper.isEmpty()) warnings << improper;
  if (byName) {
    const QString shared = SharedNamesWarning(rows);
    if (!shared.isEmpty()) warnings << shared;
  }
}

ImportResult ReadEdges(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  struct Edge {
    int32_t from, to;
    double prob;
    size_t offset;
  };
  std::vector<Edge> edges;
  std::unordered_map<std::string, int32_t> ids;
  std::vector<std::string> names;
  std::vector<int64_t> firstAsSource;  // by id; -1: only ever a target
  const auto id = [&](std::string& name) {
    const auto [it, fresh] = ids.try_emplace(name, static_cast<int32_t>(names.size()));
    if (fresh) {
      names.push_back(std::move(name));
      firstAsSource.push_back(-1);
    }
    return it->second;
  };
  bool first = true;
  while (reader.Next(record)) {
    if (record.size() != 3)
      return Failed(
          ErrorAt(text, record[0].offset, Text(formats_text::kEdgeFields).arg(record.size())));
    const std::optional<double> p = ParseNumber(record[2].text);
    if (!p) {
      // A first line without a number is the header.
      if (first) {
        first = false;
        continue;
      }
      return Failed(ErrorAt(text, record[2].offset, NumberMessage(record[2].text)));
    }
    first = false;
    const int32_t from = id(record[0].text);
    const int32_t to = id(record[1].text);
    if (firstAsSource[from] < 0) firstAsSource[from] = static_cast<int64_t>(edges.size());
    edges.push_back({from, to, *p, record[0].offset});
  }
  if (reader.Error()) return Failed(*reader.Error());

  // States in the order their rows begin; those that only receive follow.
  std::vector<int32_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const uint64_t ra = static_cast<uint64_t>(firstAsSource[a]);  // -1 sorts last
    const uint64_t rb = static_cast<uint64_t>(firstAsSource[b]);
    return ra < rb;
  });
  ImportedChain chain;
  std::vector<NodeHandle> handle(names.size());
  for (const int32_t i : order) handle[i] = chain.network.AddNode(StateNamed(names[i]));
  std::vector<bool> diagonalSeen(names.size(), false);
  for (const Edge& e : edges) {
    bool fresh;
    if (e.from == e.to) {
      // The diagonal is what the other entries leave: no arc.
      fresh = !diagonalSeen[e.from];
      diagonalSeen[e.from] = true;
    } else {
      CNetArc arc;
      arc.m_prob = e.prob;
      fresh = chain.network.AddArc(arc, handle[e.from], handle[e.to]).second;
    }
    if (!fresh) return Failed(ErrorAt(text, e.offset, PairMessage(names[e.from], names[e.to])));
  }
  FinishImport(chain, std::vector<bool>(names.size(), false), false);
  return {std::move(chain), {}};
}

ImportResult ReadMatrix(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  ImportedChain chain;
  std::vector<NodeHandle> handle;
  std::vector<std::string> names;
  std::unordered_map<std::string, int32_t> byName;
  std::vector<bool> rowSeen;
  bool withNames = false;
  size_t rows = 0;
  if (reader.Next(record)) {
    withNames = !ParseNumber(record[0].text);
    if (withNames) {
      for (size_t k = 1; k < record.size(); ++k) {
        if (!byName.try_emplace(record[k].text, static_cast<int32_t>(k - 1)).second)
          return Failed(
              ErrorAt(text, record[k].offset,
                      Text(formats_text::kDuplicateHeaderName).arg(Quoted(record[k].text))));
        names.push_back(record[k].text);
      }
    } else {
      for (size_t k = 0; k < record.size(); ++k) names.push_back(std::to_string(k));
    }
    for (const std::string& name : names) handle.push_back(chain.network.AddNode(StateNamed(name)));
    rowSeen.assign(names.size(), false);
  }
  const size_t s = names.size();
  // Without names the first record is already a row.
  bool pending = !withNames && !record.empty();
  while (pending || reader.Next(record)) {
    pending = false;
    const size_t first = withNames ? 1 : 0;
    if (record.size() != s + first)
      return Failed(ErrorAt(text, record[0].offset,
                            Text(formats_text::kRowNotSquare).arg(record.size() - first).arg(s)));
    size_t row = rows;
    if (withNames) {
      const auto it = byName.find(record[0].text);
      if (it == byName.end())
        return Failed(ErrorAt(text, record[0].offset,
                              Text(formats_text::kUnknownStateName).arg(Quoted(record[0].text))));
      row = static_cast<size_t>(it->second);
      if (rowSeen[row])
        return Failed(ErrorAt(text, record[0].offset,
                              Text(formats_text::kDuplicateRow).arg(Quoted(record[0].text))));
    } else if (row >= s) {
      return Failed(
          ErrorAt(text, record[0].offset, Text(formats_text::kRowsNotSquare).arg(s).arg(rows + 1)));
    }
    rowSeen[row] = true;
    ++rows;
    for (size_t col = 0; col < s; ++col) {
      const CsvField& f = record[first + col];
      const std::optional<double> p = ParseNumber(f.text);
      if (!p) return Failed(ErrorAt(text, f.offset, NumberMessage(f.text)));
      if (col == row || *p == 0.0) continue;
      CNetArc arc;
      arc.m_prob = *p;
      chain.network.AddArc(arc, handle[row], handle[col]);
    }
  }
  if (reader.Error()) return Failed(*reader.Error());
  if (rows != s)
    return Failed(ErrorAt(text, text.size(), Text(formats_text::kRowsNotSquare).arg(s).arg(rows)));
  FinishImport(chain, std::vector<bool>(s, false), false);
  return {std::move(chain), {}};
}

// A matrix starts with an empty corner, or is a square of numbers; anything
// else is taken for an edge list.
bool LooksLikeMatrix(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  if (!reader.Next(record)) return false;
  if (record[0].text.empty()) return true;
  if (record.size() != 3) return true;
  size_t rows = 0;
  do {
    if (record.size() != 3) return false;
    for (const CsvField& f : record)
      if (!ParseNumber(f.text)) return false;
    ++rows;
  } while (rows <= 3 && reader.Next(record));
  return rows == 3;
}

ImportResult ReadText(const QByteArray& bytes, ImportResult (*read)(std::string_view)) {
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (const auto error = CheckText(&text)) return Failed(*error);
  return read(text);
}

}  // namespace

ImportResult ReadEdgesCsv(const QByteArray& bytes, const SiblingReader&) {
  return ReadText(bytes, ReadEdges);
}

ImportResult ReadMatrixCsv(const QByteArray& bytes, const SiblingReader&) {
  return ReadText(bytes, ReadMatrix);
}

ImportResult ReadCsv(const QByteArray& bytes, const SiblingReader&) {
  return ReadText(bytes, [](std::string_view text) {
    return LooksLikeMatrix(text) ? ReadMatrix(text) : ReadEdges(text);
  });
}

ExportResult WriteEdgesCsv(const ChainToExport& chain) {
  const ChainRows rows = CollectRows(chain.network);
  ExportResult result;
  WarnAboutRows(rows, true, result.warnings);
  std::string out = "from,to,probability\n";
  const auto line = [&](size_t from, size_t to, double p) {
    if (p == 0.0) return;
    AppendCsvField(out, rows.states[from]->m_node.m_name);
    out += ',';
    AppendCsvField(out, rows.states[to]->m_node.m_name);
    out += ',';
    out += NumberText(p);
    out += '\n';
  };
  for (size_t i = 0; i < rows.StateCount(); ++i) {
    bool diagonal = false;
    for (uint32_t e = rows.rowStart[i]; e < rows.rowStart[i + 1]; ++e) {
      if (!diagonal && rows.target[e] > i) {
        line(i, i, rows.remainder[i]);
        diagonal = true;
      }
      line(i, rows.target[e], rows.prob[e]);
    }
    if (!diagonal) line(i, i, rows.remainder[i]);
  }
  result.files.push_back({QString(), QByteArray::fromStdString(out)});
  return result;
}

ExportResult WriteMatrixCsv(const ChainToExport& chain) {
  const ChainRows rows = CollectRows(chain.network);
  ExportResult result;
  const size_t s = rows.StateCount();
  if (s > kMatrixMaxStates) {
    result.error = Text(formats_text::kMatrixTooLarge).arg(s).arg(kMatrixMaxStates);
    return result;
  }
  WarnAboutRows(rows, true, result.warnings);
  std::string out;
  for (size_t j = 0; j < s; ++j) {
    out += ',';
    AppendCsvField(out, rows.states[j]->m_node.m_name);
  }
  out += '\n';
  std::vector<double> row(s);
  for (size_t i = 0; i < s; ++i) {
    std::fill(row.begin(), row.end(), 0.0);
    for (uint32_t e = rows.rowStart[i]; e < rows.rowStart[i + 1]; ++e)
      row[rows.target[e]] = rows.prob[e];
    row[i] = rows.remainder[i];
    AppendCsvField(out, rows.states[i]->m_node.m_name);
    for (const double p : row) {
      out += ',';
      out += NumberText(p);
    }
    out += '\n';
  }
  result.files.push_back({QString(), QByteArray::fromStdString(out)});
  return result;
}
