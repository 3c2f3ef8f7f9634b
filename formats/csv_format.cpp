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
#include "ui_text.h"

namespace {

constexpr size_t kMatrixMaxStates = 5000;

QString NumberMessage(const std::string& field) {
  if (field.empty()) return Text(formats_text::kNoNumber);
  return Text(formats_text::kNotNumber).arg(Quoted(field));
}

QString PairMessage(const std::string& from, const std::string& to) {
  return Text(formats_text::kDuplicatePair).arg(Quoted(from), Quoted(to));
}

CNetNode StateNamed(std::string name, bool initial = false) {
  CNetNode node;
  node.m_name = std::move(name);
  node.m_kind = initial ? NODE_INITIAL : NODE_STATE;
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

// The initial-state mark of a record: "1" marks it, "0" or nothing does not.
std::optional<bool> InitialMark(const CsvField& field) {
  if (field.text == "1") return true;
  if (field.text == "0" || field.text.empty()) return false;
  return std::nullopt;
}

FormatError LimitError(std::string_view text, size_t offset, const char* message, int64_t limit) {
  return ErrorAt(text, offset, Text(message).arg(limit));
}

ImportResult ReadEdges(std::string_view text, const ImportLimits& limits) {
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
  std::vector<bool> initial;           // by id
  const auto id = [&](std::string& name) {
    const auto [it, fresh] = ids.try_emplace(name, static_cast<int32_t>(names.size()));
    if (fresh) {
      names.push_back(std::move(name));
      firstAsSource.push_back(-1);
      initial.push_back(false);
    }
    return it->second;
  };
  bool first = true;
  size_t width = 0;  // of every record: that of the first
  while (reader.Next(record)) {
    if (width == 0) {
      if (record.size() != 3 && record.size() != 4)
        return Failed(
            ErrorAt(text, record[0].offset, Text(formats_text::kEdgeFields).arg(record.size())));
      width = record.size();
    } else if (record.size() != width) {
      return Failed(ErrorAt(text, record[0].offset,
                            Text(formats_text::kEdgeFieldsChanged).arg(record.size()).arg(width)));
    }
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
    std::optional<bool> marked = false;
    if (width == 4 && !(marked = InitialMark(record[3])))
      return Failed(ErrorAt(text, record[3].offset,
                            Text(formats_text::kInitialFlag).arg(Quoted(record[3].text))));
    const int32_t from = id(record[0].text);
    const int32_t to = id(record[1].text);
    if (static_cast<int64_t>(names.size()) > limits.states)
      return Failed(
          LimitError(text, record[0].offset, formats_text::kTooManyStates, limits.states));
    if (static_cast<int64_t>(edges.size()) >= limits.arcs)
      return Failed(LimitError(text, record[0].offset, formats_text::kTooManyArcs, limits.arcs));
    if (firstAsSource[from] < 0) firstAsSource[from] = static_cast<int64_t>(edges.size());
    if (*marked) initial[from] = true;
    edges.push_back({from, to, *p, record[0].offset});
  }
  if (reader.Error()) return Failed(*reader.Error());
  if (width == 0) return Failed(ErrorAt(text, 0, Text(formats_text::kEmptyFile)));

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
  for (const int32_t i : order) handle[i] = chain.network.AddNode(StateNamed(names[i], initial[i]));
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

// The title of the matrix's last column when it marks the initial states. A
// state of that name is written quoted, so that its column is the state's.
constexpr std::string_view kInitialColumn = "initial";

ImportResult ReadMatrix(std::string_view text, const ImportLimits& limits) {
  CsvReader reader(text);
  CsvRecord record;
  ImportedChain chain;
  std::vector<NodeHandle> handle;
  std::vector<std::string> names;
  std::unordered_map<std::string, int32_t> byName;
  std::vector<bool> rowSeen;
  bool withNames = false;
  bool initialColumn = false;
  size_t rows = 0;
  if (!reader.Next(record)) {
    if (reader.Error()) return Failed(*reader.Error());
    return Failed(ErrorAt(text, 0, Text(formats_text::kEmptyFile)));
  }
  withNames = !ParseNumber(record[0].text);
  if (withNames) {
    initialColumn =
        record.size() > 1 && !record.back().quoted && record.back().text == kInitialColumn;
    const size_t columns = record.size() - (initialColumn ? 1 : 0);
    for (size_t k = 1; k < columns; ++k) {
      if (!byName.try_emplace(record[k].text, static_cast<int32_t>(k - 1)).second)
        return Failed(
            ErrorAt(text, record[k].offset,
                    Text(formats_text::kDuplicateHeaderName).arg(Quoted(record[k].text))));
      names.push_back(record[k].text);
    }
  } else {
    for (size_t k = 0; k < record.size(); ++k) names.push_back(std::to_string(k));
  }
  const size_t s = names.size();
  if (static_cast<int64_t>(s) > limits.states)
    return Failed(LimitError(text, record[0].offset, formats_text::kTooManyStates, limits.states));
  for (const std::string& name : names) handle.push_back(chain.network.AddNode(StateNamed(name)));
  rowSeen.assign(s, false);
  int64_t arcs = 0;
  // Without names the first record is already a row.
  bool pending = !withNames;
  while (pending || reader.Next(record)) {
    pending = false;
    const size_t first = withNames ? 1 : 0;
    const size_t extra = initialColumn ? 1 : 0;
    if (record.size() != s + first + extra)
      return Failed(
          ErrorAt(text, record[0].offset,
                  Text(formats_text::kRowNotSquare).arg(record.size() - first - extra).arg(s)));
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
      if (++arcs > limits.arcs)
        return Failed(LimitError(text, f.offset, formats_text::kTooManyArcs, limits.arcs));
      CNetArc arc;
      arc.m_prob = *p;
      chain.network.AddArc(arc, handle[row], handle[col]);
    }
    if (initialColumn) {
      const std::optional<bool> marked = InitialMark(record.back());
      if (!marked)
        return Failed(ErrorAt(text, record.back().offset,
                              Text(formats_text::kInitialFlag).arg(Quoted(record.back().text))));
      if (*marked) handle[row]->m_node.m_kind = NODE_INITIAL;
    }
  }
  if (reader.Error()) return Failed(*reader.Error());
  if (rows != s)
    return Failed(ErrorAt(text, text.size(), Text(formats_text::kRowsNotSquare).arg(s).arg(rows)));
  FinishImport(chain, std::vector<bool>(s, false), false);
  return {std::move(chain), {}};
}

// A matrix starts with an empty corner, or is a square of numbers; anything
// else is taken for an edge list. An edge list with the column of initial
// states has four fields: its title "initial" or marks, after names.
bool LooksLikeMatrix(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  if (!reader.Next(record)) return false;
  if (record[0].text.empty()) return true;
  if (record.size() == 4 && !ParseNumber(record[0].text) &&
      ((!record[3].quoted && record[3].text == kInitialColumn) || InitialMark(record[3])))
    return false;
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

using TextReader = ImportResult (*)(std::string_view, const ImportLimits&);

ImportResult ReadText(const QByteArray& bytes, const ImportLimits& limits, TextReader read) {
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (const auto error = CheckText(&text)) return Failed(*error);
  return read(text, limits);
}

bool AnyInitial(const ChainRows& rows) {
  for (const NodeEntry* e : rows.states)
    if (e->m_node.m_kind == NODE_INITIAL) return true;
  return false;
}

}  // namespace

ImportResult ReadEdgesCsv(const QByteArray& bytes, const SiblingReader&,
                          const ImportLimits& limits) {
  return ReadText(bytes, limits, ReadEdges);
}

ImportResult ReadMatrixCsv(const QByteArray& bytes, const SiblingReader&,
                           const ImportLimits& limits) {
  return ReadText(bytes, limits, ReadMatrix);
}

ImportResult ReadCsv(const QByteArray& bytes, const SiblingReader&, const ImportLimits& limits) {
  return ReadText(bytes, limits, [](std::string_view text, const ImportLimits& limits) {
    return LooksLikeMatrix(text) ? ReadMatrix(text, limits) : ReadEdges(text, limits);
  });
}

ExportResult WriteEdgesCsv(const ChainToExport& chain) {
  const ChainRows rows = CollectRows(chain.network);
  ExportResult result;
  result.error = NulRefusal(rows, nullptr);
  if (!result.error.isEmpty()) return result;
  WarnAboutRows(rows, true, result.warnings);
  // The initial states, when there are any, in a fourth column: each row
  // says whether its `from` is one, and an initial state has a row even
  // when it keeps nothing.
  const bool initials = AnyInitial(rows);
  std::string out = initials ? "from,to,probability,initial\n" : "from,to,probability\n";
  bool written = false;  // a row of the state being written
  const auto line = [&](size_t from, size_t to, double p) {
    if (p == 0.0) return;
    AppendCsvField(out, rows.states[from]->m_node.m_name);
    out += ',';
    AppendCsvField(out, rows.states[to]->m_node.m_name);
    out += ',';
    AppendNumber(out, p);
    if (initials) out += rows.states[from]->m_node.m_kind == NODE_INITIAL ? ",1" : ",0";
    out += '\n';
    written = true;
  };
  for (size_t i = 0; i < rows.StateCount(); ++i) {
    bool diagonal = false;
    written = false;
    for (uint32_t e = rows.rowStart[i]; e < rows.rowStart[i + 1]; ++e) {
      if (!diagonal && rows.target[e] > i) {
        line(i, i, rows.remainder[i]);
        diagonal = true;
      }
      line(i, rows.target[e], rows.prob[e]);
    }
    if (!diagonal) line(i, i, rows.remainder[i]);
    if (!written && rows.states[i]->m_node.m_kind == NODE_INITIAL) {
      const std::string& name = rows.states[i]->m_node.m_name;
      AppendCsvField(out, name);
      out += ',';
      AppendCsvField(out, name);
      out += ',';
      AppendNumber(out, rows.remainder[i]);
      out += ",1\n";
    }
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
  result.error = NulRefusal(rows, nullptr);
  if (!result.error.isEmpty()) return result;
  WarnAboutRows(rows, true, result.warnings);
  // The initial states, when there are any, in a last column titled
  // "initial", unquoted; a state of that name is quoted.
  const bool initials = AnyInitial(rows);
  std::string out;
  for (size_t j = 0; j < s; ++j) {
    out += ',';
    const std::string& name = rows.states[j]->m_node.m_name;
    if (name == kInitialColumn)
      out += "\"" + name + "\"";
    else
      AppendCsvField(out, name);
  }
  if (initials) out += ",initial";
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
      AppendNumber(out, p);
    }
    if (initials) out += rows.states[i]->m_node.m_kind == NODE_INITIAL ? ",1" : ",0";
    out += '\n';
  }
  result.files.push_back({QString(), QByteArray::fromStdString(out)});
  return result;
}
