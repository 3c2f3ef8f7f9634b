// Observed sequences of states: reading them, and the fitted chain as a
// network and as a JSON report.
#include "sequence_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "chain_formats.h"
#include "csv_reader.h"
#include "import_support.h"
#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

// Commas if the file has one outside quotes, else tabs if it has one, else
// runs of blanks.
char LinesSeparator(std::string_view text) {
  bool quoted = false, tab = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') return ',';
    tab = tab || c == '\t';
  }
  return tab ? '\t' : ' ';
}

SequenceReadResult Refused(FormatError error) {
  SequenceReadResult r;
  r.error = std::move(error);
  return r;
}

class Names {
 public:
  int32_t Of(const std::string& name, ObservedSequences& out) {
    const auto [it, fresh] = m_ids.try_emplace(name, static_cast<int32_t>(out.names.size()));
    if (fresh) out.names.push_back(name);
    return it->second;
  }

 private:
  std::unordered_map<std::string, int32_t> m_ids;
};

}  // namespace

SequenceReadResult ReadSequences(const QByteArray& bytes, const SequenceReadOptions& options) {
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (std::optional<FormatError> bad = CheckText(&text)) return Refused(*bad);
  const bool pairs = options.layout == SequenceLayout::Pairs;
  CsvReader reader = pairs ? CsvReader(text) : CsvReader(text, LinesSeparator(text));
  ObservedSequences out;
  Names names;
  CsvRecord record;
  size_t firstField = std::string_view::npos;
  bool skipHeader = options.header;
  bool allTwo = true;
  // Pairs: the sequence being read, and the line each earlier one ended on.
  std::unordered_map<std::string, int> endedAt;
  std::string current;
  int currentLastLine = 0;
  bool any = false;
  while (reader.Next(record)) {
    if (skipHeader) {
      skipHeader = false;
      continue;
    }
    for (const CsvField& f : record)
      if (!f.quoted && f.text.empty())
        return Refused(ErrorAt(text, f.offset, Text(formats_text::kSequenceNoName)));
    if (firstField == std::string_view::npos) firstField = record[0].offset;
    if (!pairs) {
      allTwo = allTwo && record.size() == 2;
      std::vector<int32_t>& sequence = out.sequences.emplace_back();
      for (const CsvField& f : record) sequence.push_back(names.Of(f.text, out));
      continue;
    }
    if (record.size() != 2)
      return Refused(ErrorAt(text, record[0].offset,
                             Text(formats_text::kSequencePairFields).arg(record.size())));
    int line = 0, column = 0;
    LineColumn(text, record[0].offset, &line, &column);
    if (!any || record[0].text != current) {
      if (any) endedAt[current] = currentLastLine;
      const auto it = endedAt.find(record[0].text);
      if (it != endedAt.end())
        return Refused(ErrorAt(
            text, record[0].offset,
            Text(formats_text::kSequenceJumpsBack).arg(Quoted(record[0].text)).arg(it->second)));
      current = record[0].text;
      out.sequences.emplace_back();
      any = true;
    }
    currentLastLine = line;
    out.sequences.back().push_back(names.Of(record[1].text, out));
  }
  if (reader.Error()) return Refused(*reader.Error());
  if (out.sequences.empty()) return Refused(ErrorAt(text, 0, Text(formats_text::kEmptyFile)));
  if (out.names.size() < 2)
    return Refused(
        ErrorAt(text, firstField, Text(formats_text::kSequenceOneState).arg(Quoted(out.names[0]))));
  bool transition = false;
  for (const auto& s : out.sequences) transition = transition || s.size() > 1;
  if (!transition)
    return Refused(ErrorAt(text, firstField, Text(formats_text::kSequenceNoTransition)));
  out.everyLineHoldsTwo = !pairs && allTwo && out.sequences.size() > 1;
  SequenceReadResult r;
  r.data = std::move(out);
  return r;
}

ImportedChain FittedNetwork(const ObservedSequences& observed, const FittedChain& fit) {
  ImportedChain chain;
  std::vector<NodeHandle> node;
  node.reserve(observed.names.size());
  for (size_t i = 0; i < observed.names.size(); ++i) {
    CNetNode n;
    n.m_name = observed.names[i];
    n.m_kind = fit.initial[i] ? NODE_INITIAL : NODE_STATE;
    node.push_back(chain.network.AddNode(n));
  }
  std::vector<std::pair<int32_t, double>> arcs;
  for (size_t i = 0; i < fit.rows.size(); ++i) {
    arcs.clear();
    for (const FittedTransition& t : fit.rows[i].transitions)
      if (static_cast<size_t>(t.to) != i && t.estimate > 0) arcs.emplace_back(t.to, t.estimate);
    // Ninths, say, add up to a little more than 1 in the propagation's
    // order, which would take the state below 0 and read as a row that is
    // no probability: the largest arcs give up an ulp each until it does not.
    const auto sum = [&] {
      double total = 0.0;
      for (const auto& a : arcs) total = total + a.second;
      return total;
    };
    while (sum() > 1.0) {
      auto largest = std::max_element(arcs.begin(), arcs.end(), [](const auto& x, const auto& y) {
        return x.second < y.second;
      });
      largest->second = std::nextafter(largest->second, 0.0);
    }
    for (const auto& [to, p] : arcs) {
      CNetArc arc;
      arc.m_prob = p;
      chain.network.AddArc(arc, node[i], node[static_cast<size_t>(to)]);
    }
  }
  FinishImport(chain, std::vector<bool>(observed.names.size(), false), false);
  return chain;
}

namespace {

template <typename Writer>
void Number(Writer& w, double v) {
  char text[kNumberChars];
  const char* end = WriteNumber(text, v);
  w.RawValue(text, static_cast<size_t>(end - text), rapidjson::kNumberType);
}

template <typename Writer>
void Name(Writer& w, const std::string& name) {
  w.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

}  // namespace

QByteArray FitReportJson(const ObservedSequences& observed, const FittedChain& fit,
                         const FitOptions& options) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 1);
  w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
  w.StartObject();
  w.Key("smoothing");
  Number(w, options.smoothing);
  w.Key("confidence");
  Number(w, options.confidence);
  w.Key("z");
  Number(w, fit.z);
  w.Key("sequences");
  w.Int64(static_cast<int64_t>(observed.sequences.size()));
  w.Key("transitions");
  w.Int64(fit.transitionsSeen);
  w.Key("without_outgoing");
  w.StartArray();
  for (const int32_t s : fit.unleft) Name(w, observed.names[static_cast<size_t>(s)]);
  w.EndArray();
  w.Key("states");
  w.StartArray();
  for (size_t i = 0; i < fit.rows.size(); ++i) {
    const FittedRow& row = fit.rows[i];
    w.StartObject();
    w.Key("name");
    Name(w, observed.names[i]);
    w.Key("starts");
    w.Int64(fit.starts[i]);
    w.Key("initial");
    w.Bool(fit.initial[i]);
    w.Key("total");
    w.Int64(row.total);
    w.Key("transitions");
    w.StartArray();
    for (const FittedTransition& t : row.transitions) {
      w.StartObject();
      w.Key("to");
      Name(w, observed.names[static_cast<size_t>(t.to)]);
      w.Key("count");
      w.Int64(t.count);
      w.Key("estimate");
      Number(w, t.estimate);
      w.Key("standard_error");
      Number(w, t.standardError);
      w.Key("interval");
      w.StartArray();
      Number(w, t.low);
      Number(w, t.high);
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize())) + '\n';
}

ImportResult ReadSequencesAsChain(const QByteArray& bytes, const SiblingReader&,
                                  const ImportLimits& limits) {
  const SequenceReadResult read = ReadSequences(bytes, {});
  if (!read.data) return Failed(read.error);
  const ObservedSequences& observed = *read.data;
  if (static_cast<int64_t>(observed.names.size()) > limits.states) {
    FormatError e;
    e.message = Text(formats_text::kTooManyStates).arg(limits.states);
    return Failed(e);
  }
  const FittedChain fit =
      FitChain(static_cast<int32_t>(observed.names.size()), observed.sequences, FitOptions{});
  int64_t arcs = 0;
  for (const FittedRow& row : fit.rows) arcs += static_cast<int64_t>(row.transitions.size());
  if (arcs > limits.arcs) {
    FormatError e;
    e.message = Text(formats_text::kTooManyArcs).arg(limits.arcs);
    return Failed(e);
  }
  ImportedChain chain = FittedNetwork(observed, fit);
  if (!fit.unleft.empty()) {
    QStringList names;
    for (const int32_t s : fit.unleft) names << Quoted(observed.names[static_cast<size_t>(s)]);
    chain.warnings.prepend(
        Text(formats_text::kSequenceUnleft).arg(names.join(QStringLiteral(", "))));
  }
  return {std::move(chain), {}};
}
