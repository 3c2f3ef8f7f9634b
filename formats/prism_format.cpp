// PRISM's explicit files: the transitions (.tra) and the labels (.lab).
// They number states from 0 and carry no names.
#include <string>
#include <vector>

#include "chain_formats.h"
#include "chain_rows.h"
#include "import_support.h"
#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

struct Token {
  std::string_view text;
  size_t offset;
};

// The text line by line, each split at blanks; blank lines are skipped.
class LineTokens {
 public:
  explicit LineTokens(std::string_view text) : m_text(text) {}
  bool Next(std::vector<Token>& tokens, size_t* lineStart) {
    while (m_pos < m_text.size()) {
      const size_t start = m_pos;
      size_t end = m_text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = m_text.size();
      m_pos = end;
      if (m_pos < m_text.size() && m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() &&
          m_text[m_pos + 1] == '\n')
        ++m_pos;
      if (m_pos < m_text.size()) ++m_pos;
      tokens.clear();
      size_t p = start;
      while (p < end) {
        while (p < end && (m_text[p] == ' ' || m_text[p] == '\t')) ++p;
        const size_t b = p;
        while (p < end && m_text[p] != ' ' && m_text[p] != '\t') ++p;
        if (p > b) tokens.push_back({m_text.substr(b, p - b), b});
      }
      if (tokens.empty()) continue;
      *lineStart = start;
      return true;
    }
    return false;
  }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

// Which states the "init" label marks, from the .lab text; an error in it
// is placed in that file.
std::optional<FormatError> ReadLabels(std::string_view text, int64_t states,
                                      std::vector<bool>& initial) {
  if (const auto error = CheckText(&text)) return error;
  const auto fail = [&](size_t offset, const QString& message) {
    FormatError e = ErrorAt(text, offset, message);
    e.companion = QStringLiteral("lab");
    return e;
  };
  LineTokens lines(text);
  std::vector<Token> tokens;
  size_t lineStart = 0;
  std::vector<int64_t> declared;
  int64_t init = -1;
  if (lines.Next(tokens, &lineStart)) {
    // 0="init" 1="deadlock" ...: a name may hold blanks, so this line is
    // read by characters.
    const size_t end = tokens.back().offset + tokens.back().text.size();
    size_t p = tokens.front().offset;
    while (p < end) {
      const size_t at = p;
      while (p < end && text[p] >= '0' && text[p] <= '9') ++p;
      const std::optional<int64_t> number = ParseInteger(text.substr(at, p - at));
      if (!number || p + 1 >= end || text[p] != '=' || text[p + 1] != '"')
        return fail(at, Text(formats_text::kLabDeclaration));
      const size_t close = text.find('"', p + 2);
      if (close == std::string_view::npos || close >= end)
        return fail(at, Text(formats_text::kLabDeclaration));
      declared.push_back(*number);
      if (text.substr(p + 2, close - p - 2) == "init") init = *number;
      p = close + 1;
      while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
    }
  }
  while (lines.Next(tokens, &lineStart)) {
    // "i: a b c", the colon glued to the number or not.
    std::string_view first = tokens[0].text;
    size_t k = 1;
    if (first.ends_with(':')) {
      first.remove_suffix(1);
    } else if (k < tokens.size() && tokens[k].text == ":") {
      ++k;
    } else {
      return fail(tokens[0].offset, Text(formats_text::kLabLine));
    }
    const std::optional<int64_t> state = ParseInteger(first);
    if (!state) return fail(tokens[0].offset, Text(formats_text::kLabLine));
    if (*state < 0 || *state >= states)
      return fail(tokens[0].offset,
                  states > 0 ? Text(formats_text::kStateOutOfRange).arg(*state).arg(states - 1)
                             : Text(formats_text::kNoStates).arg(*state));
    for (; k < tokens.size(); ++k) {
      const std::optional<int64_t> label = ParseInteger(tokens[k].text);
      if (!label || std::find(declared.begin(), declared.end(), *label) == declared.end())
        return fail(tokens[k].offset,
                    Text(formats_text::kUnknownLabel).arg(Quoted(tokens[k].text)));
      if (*label == init) initial[static_cast<size_t>(*state)] = true;
    }
  }
  return std::nullopt;
}

QString StateNumberMessage(const Token& t, int64_t states) {
  const std::optional<int64_t> v = ParseInteger(t.text);
  if (!v) return Text(formats_text::kNotStateNumber).arg(Quoted(t.text));
  if (states == 0) return Text(formats_text::kNoStates).arg(*v);
  return Text(formats_text::kStateOutOfRange).arg(*v).arg(states - 1);
}

}  // namespace

ImportResult ReadPrism(const QByteArray& bytes, const SiblingReader& sibling,
                       const ImportLimits& limits) {
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (const auto error = CheckText(&text)) return Failed(*error);
  LineTokens lines(text);
  std::vector<Token> tokens;
  size_t lineStart = 0;
  if (!lines.Next(tokens, &lineStart))
    return Failed(ErrorAt(text, 0, Text(formats_text::kPrismHeader)));
  const std::optional<int64_t> states = ParseInteger(tokens[0].text);
  const std::optional<int64_t> count =
      tokens.size() == 2 ? ParseInteger(tokens[1].text) : std::nullopt;
  if (tokens.size() != 2 || !states || !count || *states < 0 || *count < 0)
    return Failed(ErrorAt(text, tokens[0].offset, Text(formats_text::kPrismHeader)));
  // The counts are checked before anything is sized by them.
  if (*states > limits.states)
    return Failed(
        ErrorAt(text, tokens[0].offset, Text(formats_text::kTooManyStates).arg(limits.states)));
  if (*count > limits.arcs)
    return Failed(
        ErrorAt(text, tokens[1].offset, Text(formats_text::kTooManyArcs).arg(limits.arcs)));
  const size_t countOffset = tokens[1].offset;

  ImportedChain chain;
  const size_t s = static_cast<size_t>(*states);
  std::vector<NodeHandle> handle(s);
  for (size_t i = 0; i < s; ++i) {
    CNetNode node;
    node.m_name = std::to_string(i);
    handle[i] = chain.network.AddNode(node);
  }
  std::vector<bool> diagonalSeen(s, false);
  int64_t transitions = 0;
  while (lines.Next(tokens, &lineStart)) {
    if (tokens.size() != 3)
      return Failed(
          ErrorAt(text, tokens[0].offset, Text(formats_text::kPrismFields).arg(tokens.size())));
    int64_t ends[2];
    for (int k = 0; k < 2; ++k) {
      const std::optional<int64_t> v = ParseInteger(tokens[k].text);
      if (!v || *v < 0 || *v >= *states)
        return Failed(ErrorAt(text, tokens[k].offset, StateNumberMessage(tokens[k], *states)));
      ends[k] = *v;
    }
    const std::optional<double> p = ParseNumber(tokens[2].text);
    if (!p)
      return Failed(ErrorAt(text, tokens[2].offset,
                            Text(formats_text::kNotNumber).arg(Quoted(tokens[2].text))));
    if (++transitions > limits.arcs)
      return Failed(
          ErrorAt(text, tokens[0].offset, Text(formats_text::kTooManyArcs).arg(limits.arcs)));
    bool fresh;
    const size_t from = static_cast<size_t>(ends[0]), to = static_cast<size_t>(ends[1]);
    if (from == to) {
      // The diagonal is what the other entries leave: no arc.
      fresh = !diagonalSeen[from];
      diagonalSeen[from] = true;
    } else {
      CNetArc arc;
      arc.m_prob = *p;
      fresh = chain.network.AddArc(arc, handle[from], handle[to]).second;
    }
    if (!fresh)
      return Failed(ErrorAt(
          text, tokens[0].offset,
          Text(formats_text::kDuplicatePair).arg(Quoted(tokens[0].text), Quoted(tokens[1].text))));
  }
  if (transitions != *count)
    return Failed(ErrorAt(text, countOffset,
                          Text(formats_text::kTransitionCount).arg(*count).arg(transitions)));

  std::vector<bool> initial(s, false);
  if (sibling) {
    if (const std::optional<QByteArray> lab = sibling(QStringLiteral("lab"))) {
      if (const auto error =
              ReadLabels(std::string_view(lab->constData(), static_cast<size_t>(lab->size())),
                         *states, initial))
        return Failed(*error);
    }
  }
  // Every state labelled "init" is how a chain without an initial state is
  // written: it starts spread evenly.
  if (std::find(initial.begin(), initial.end(), false) != initial.end()) {
    size_t i = 0;
    for (NodeEntry& e : chain.network.Nodes())
      if (initial[i++]) e.m_node.m_kind = NODE_INITIAL;
  }
  FinishImport(chain, std::vector<bool>(s, false), false);
  return {std::move(chain), {}};
}

ExportResult WritePrism(const ChainToExport& chain) {
  const ChainRows rows = CollectRows(chain.network);
  ExportResult result;
  const QString improper = ImproperRowsWarning(rows);
  if (!improper.isEmpty()) result.warnings << improper;
  std::string lines;
  size_t count = 0;
  const auto line = [&](size_t i, size_t j, double p) {
    lines += std::to_string(i);
    lines += ' ';
    lines += std::to_string(j);
    lines += ' ';
    lines += NumberText(p);
    lines += '\n';
    ++count;
  };
  for (size_t i = 0; i < rows.StateCount(); ++i) {
    // The diagonal only when positive: PRISM reads probabilities.
    bool diagonal = !(rows.remainder[i] > 0.0);
    for (uint32_t e = rows.rowStart[i]; e < rows.rowStart[i + 1]; ++e) {
      if (!diagonal && rows.target[e] > i) {
        line(i, i, rows.remainder[i]);
        diagonal = true;
      }
      if (rows.prob[e] != 0.0) line(i, rows.target[e], rows.prob[e]);
    }
    if (!diagonal) line(i, i, rows.remainder[i]);
  }
  const std::string tra =
      std::to_string(rows.StateCount()) + ' ' + std::to_string(count) + '\n' + lines;

  std::string lab = "0=\"init\"\n";
  // The chain starts where the propagation does.
  StartingDistribution start;
  for (const NodeEntry* e : rows.states) start.Count(e->m_node.m_kind);
  for (size_t i = 0; i < rows.StateCount(); ++i)
    if (start.At(rows.states[i]->m_node.m_kind) > 0.0) lab += std::to_string(i) + ": 0\n";

  result.files.push_back({QString(), QByteArray::fromStdString(tra)});
  result.files.push_back({QStringLiteral("lab"), QByteArray::fromStdString(lab)});
  return result;
}
