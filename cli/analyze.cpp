// wendrel-cli analyze: the classes, periods, stationary distributions,
// absorption and passage times of the chain a network file describes, as
// one JSON object.
#include <cmath>
#include <cstdio>
#include <string>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <QCommandLineParser>
#include <QSaveFile>

#include "chain_analysis.h"
#include "commands.h"
#include "markov_chain.h"
#include "network.h"
#include "network_file.h"
#include "option_settings.h"
#include "text_values.h"

namespace {

const char* ReasonName(InvalidReason reason) {
  switch (reason) {
    case InvalidReason::NotFinite:
      return "not_finite";
    case InvalidReason::Negative:
      return "negative";
    case InvalidReason::OverOne:
      return "over_one";
  }
  return "";
}

// The answer goes through RapidJSON's writers: the outer object pretty, one
// member a line, and each node compact on a line of its own, so that a chain
// of a million states reads as a table. Numbers keep the shortest text that
// reads back as the same double (the one number writer of the program).
class AnswerWriter {
 public:
  using Compact = rapidjson::Writer<rapidjson::StringBuffer>;

  AnswerWriter() : m_outer(m_buffer) { m_outer.SetIndent(' ', 1); }
  ~AnswerWriter() { Flush(); }

  rapidjson::PrettyWriter<rapidjson::StringBuffer>& Outer() { return m_outer; }
  void Key(const char* name) { m_outer.Key(name); }
  // A value written compact by `write`, placed as one piece in the outer
  // object or array.
  template <typename Write>
  void Piece(rapidjson::Type type, Write write) {
    m_piece.Clear();
    Compact w(m_piece);
    write(w);
    m_outer.RawValue(m_piece.GetString(), m_piece.GetSize(), type);
    // A chain of a million states makes some hundred megabytes of text:
    // handed to standard output a megabyte at a time.
    if (m_buffer.GetSize() >= (1u << 20)) Flush();
  }
  void Flush() {
    std::fwrite(m_buffer.GetString(), 1, m_buffer.GetSize(), stdout);
    m_buffer.Clear();
  }

 private:
  rapidjson::StringBuffer m_buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> m_outer;
  rapidjson::StringBuffer m_piece;
};

// JSON has no infinity and no NaN: such a value is written as null.
template <typename Writer>
void Number(Writer& w, double v) {
  if (!std::isfinite(v)) {
    w.Null();
    return;
  }
  char text[kNumberChars];
  const char* end = WriteNumber(text, v);
  w.RawValue(text, static_cast<size_t>(end - text), rapidjson::kNumberType);
}
template <typename Writer>
void Number(Writer& w, const std::optional<double>& v) {
  if (v)
    Number(w, *v);
  else
    w.Null();
}

// Why a value is written as null: a number too large for a double, or one
// that could not be computed to the accuracy promised. A null without a
// reason is a value that does not apply.
const char* UnreportedReason(double v) {
  return std::isinf(v) ? "overflow" : "inaccurate";
}

// "name": value, and "name_reason": why, when the value is not a number.
void Field(AnswerWriter::Compact& w, const char* name, double v) {
  w.Key(name);
  Number(w, v);
  if (!std::isfinite(v)) {
    const std::string reasonKey = std::string(name) + "_reason";
    w.Key(reasonKey.c_str());
    w.String(UnreportedReason(v));
  }
}
void Field(AnswerWriter::Compact& w, const char* name, const std::optional<double>& v) {
  if (v) {
    Field(w, name, *v);
    return;
  }
  w.Key(name);
  w.Null();
}

// "name": value of a measure that a class may lack for a reason of its own,
// and "name_reason" when it does.
void Measure(AnswerWriter::Compact& w, const char* name, double v,
             ClosedClassMeasures::Missing missing) {
  using Missing = ClosedClassMeasures::Missing;
  const char* reason = nullptr;
  switch (missing) {
    case Missing::None:
      Field(w, name, v);
      return;
    case Missing::NotApplicable:
      break;
    case Missing::TooLarge:
      reason = "too_large";
      break;
    case Missing::NotReversible:
      reason = "not_reversible";
      break;
    case Missing::Inaccurate:
      reason = "inaccurate";
      break;
  }
  w.Key(name);
  w.Null();
  if (reason) {
    const std::string reasonKey = std::string(name) + "_reason";
    w.Key(reasonKey.c_str());
    w.String(reason);
  }
}

void WriteNode(AnswerWriter::Compact& w, const MarkovChain& chain, const ChainAnalysis& a,
               int32_t s) {
  const size_t i = static_cast<size_t>(s);
  w.StartObject();
  w.Key("index");
  w.Int64(chain.NodeIndex(s));
  w.Key("class");
  w.Int64(a.classOf[i]);
  Field(w, "stationary", a.stationary[i]);
  Field(w, "limit", a.limit[i]);
  w.Key("absorption");
  w.StartArray();
  const char* absorptionReason = nullptr;
  const int32_t closedCount = static_cast<int32_t>(a.closedClasses.size());
  for (int32_t k = 0; k < closedCount; ++k) {
    const double v = a.Absorption(s, k);
    Number(w, v);
    if (!std::isfinite(v)) absorptionReason = UnreportedReason(v);
  }
  w.EndArray();
  if (absorptionReason) {
    w.Key("absorption_reason");
    w.String(absorptionReason);
  }
  Field(w, "steps_to_absorption", a.stepsToAbsorption[i]);
  if (a.target) {
    Field(w, "hitting_probability", a.target->hitting[i]);
    Field(w, "passage_time", a.target->passage[i]);
  }
  Field(w, "recurrence_time", a.recurrence[i]);
  Field(w, "steps_to_absorption_variance", a.absorptionVariance[i]);
  w.EndObject();
}

void WriteAnalysis(AnswerWriter& out, const MarkovChain& chain, const ChainAnalysis& a) {
  out.Key("classes");
  out.Piece(rapidjson::kArrayType, [&](AnswerWriter::Compact& w) {
    w.StartArray();
    size_t closedAt = 0;
    for (const ChainClass& cls : a.classes) {
      w.StartObject();
      w.Key("states");
      w.StartArray();
      for (const int32_t state : cls.states) w.Int64(chain.NodeIndex(state));
      w.EndArray();
      w.Key("closed");
      w.Bool(cls.closed);
      w.Key("period");
      w.Int64(cls.period);
      // Measures of a closed class; null in one that is not closed.
      const ClosedClassMeasures* m = cls.closed ? &a.closedMeasures[closedAt++] : nullptr;
      w.Key("reversible");
      if (m && m->reversible)
        w.Bool(*m->reversible);
      else
        w.Null();
      if (m && !m->reversible) {
        w.Key("reversible_reason");
        w.String("inaccurate");
      }
      if (m)
        Field(w, "entropy_rate", m->entropyRate);
      else
        Field(w, "entropy_rate", std::optional<double>());
      using Missing = ClosedClassMeasures::Missing;
      ClosedClassMeasures none;
      none.kemenyMissing = none.spectralMissing = Missing::NotApplicable;
      const ClosedClassMeasures& d = m ? *m : none;
      Measure(w, "kemeny_constant", d.kemeny, d.kemenyMissing);
      Measure(w, "slem", d.slem, d.spectralMissing);
      Measure(w, "spectral_gap", d.spectralGap, d.spectralMissing);
      Measure(w, "mixing_time_bound", d.mixingTimeBound, d.spectralMissing);
      w.EndObject();
    }
    w.EndArray();
  });
  out.Key("summary");
  out.Piece(rapidjson::kObjectType, [&](AnswerWriter::Compact& w) {
    w.StartObject();
    w.Key("irreducible");
    w.Bool(a.irreducible);
    w.Key("aperiodic");
    w.Bool(a.aperiodic);
    w.Key("absorbing");
    w.Bool(a.absorbing);
    w.EndObject();
  });
  out.Key("error_bound");
  out.Piece(rapidjson::kObjectType, [&](AnswerWriter::Compact& w) {
    w.StartObject();
    w.Key("probability");
    Number(w, a.bound.probability);
    w.Key("steps");
    Number(w, a.bound.steps);
    w.EndObject();
  });
  out.Key("nodes");
  out.Outer().StartArray();
  for (int32_t s = 0; s < chain.StateCount(); ++s)
    out.Piece(rapidjson::kObjectType,
              [&](AnswerWriter::Compact& w) { WriteNode(w, chain, a, s); });
  out.Outer().EndArray();
}

// The passage matrix goes up to this many states: n^2 cells, and a class of
// n states takes some n^3 operations.
constexpr int32_t kPassageMatrixMostStates = 5000;

// The mean first-passage times of every closed class as CSV: a header of
// the state names after an empty corner, then a row per state, its name
// first. Within a closed class, the cell (i, j) is the expected number of
// steps from i to reach j, the diagonal the mean recurrence time; across
// classes and from transient states the cell is empty, as it is where a
// value could not be had to the accuracy of the other numbers of steps.
// False when the file could not be written.
bool WritePassageMatrix(const QString& path, const MarkovChain& chain, const ChainAnalysis& a,
                        const std::vector<std::string>& names,
                        const std::vector<std::vector<double>>& times) {
  const int32_t n = chain.StateCount();
  // Per state: its closed class (a position in closedClasses) and its place there.
  std::vector<int32_t> closedOf(static_cast<size_t>(n), -1), place(static_cast<size_t>(n), -1);
  for (size_t k = 0; k < a.closedClasses.size(); ++k) {
    const ChainClass& cls = a.classes[static_cast<size_t>(a.closedClasses[k])];
    for (size_t l = 0; l < cls.states.size(); ++l) {
      closedOf[static_cast<size_t>(cls.states[l])] = static_cast<int32_t>(k);
      place[static_cast<size_t>(cls.states[l])] = static_cast<int32_t>(l);
    }
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    PrintFileError(path, file.errorString());
    return false;
  }
  std::string out;
  for (const std::string& name : names) {
    out += ',';
    AppendCsvField(out, name);
  }
  out += '\n';
  bool failed = false;
  const auto flush = [&] {
    if (file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()))
      failed = true;
    out.clear();
  };
  char text[kNumberChars];
  for (int32_t i = 0; i < n; ++i) {
    AppendCsvField(out, names[static_cast<size_t>(i)]);
    const int32_t k = closedOf[static_cast<size_t>(i)];
    for (int32_t j = 0; j < n; ++j) {
      out += ',';
      if (k < 0 || closedOf[static_cast<size_t>(j)] != k) continue;
      const size_t size =
          a.classes[static_cast<size_t>(a.closedClasses[static_cast<size_t>(k)])].states.size();
      const double v =
          times[static_cast<size_t>(k)][static_cast<size_t>(place[static_cast<size_t>(j)]) * size +
                                        static_cast<size_t>(place[static_cast<size_t>(i)])];
      if (std::isfinite(v)) out.append(text, WriteNumber(text, v));
    }
    out += '\n';
    if (out.size() >= (1u << 20)) flush();
  }
  flush();
  if (failed) {
    file.cancelWriting();
    PrintFileError(path, file.errorString());
    return false;
  }
  if (!file.commit()) {
    PrintFileError(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

int RunAnalyze(const QStringList& args) {
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption targetOption(
      QStringLiteral("target"), QStringLiteral("the state to reach"), QStringLiteral("NAME"));
  parser.addOption(targetOption);
  const QCommandLineOption maxAbsorption(
      QStringLiteral("max-absorption"),
      QStringLiteral("the most absorption probabilities (states times closed classes)"),
      QStringLiteral("N"));
  parser.addOption(maxAbsorption);
  const QCommandLineOption passageOption(
      QStringLiteral("passage-matrix"),
      QStringLiteral("write the mean first-passage times within each closed class as CSV"),
      QStringLiteral("OUT.csv"));
  parser.addOption(passageOption);
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the network file"));
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "analyze", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return UsageError("analyze", "expects exactly one file");
  AnalysisControl control;
  if (parser.isSet(maxAbsorption)) {
    const std::optional<int64_t> value = ParseInteger(parser.value(maxAbsorption).toStdString());
    if (!value || *value < 1)
      return UsageError("analyze", "--max-absorption takes a whole number from 1");
    control.maxAbsorptionEntries = *value;
  }

  // Only the network: the propagation that opening a document runs would be
  // wasted here.
  CNetwork net;
  COptionDlg settings;
  if (!ReadNetworkOnly(files[0], net, settings)) return CLI_EXIT_FILE;
  const MarkovChain chain = ExtractChain(net);
  const bool passage = parser.isSet(passageOption);
  if (passage && chain.StateCount() > kPassageMatrixMostStates)
    return UsageError("analyze", QStringLiteral("--passage-matrix takes a chain of at most %1 "
                                                "states; this one has %2")
                                     .arg(kPassageMatrixMostStates)
                                     .arg(chain.StateCount()));
  std::vector<std::string> names;
  if (passage)
    for (const NodeEntry& e : net.Nodes())
      if (IsStateKind(e.m_node.m_kind)) names.push_back(e.m_node.m_name);

  std::optional<int32_t> target;
  if (parser.isSet(targetOption)) {
    const std::string name = parser.value(targetOption).toStdString();
    int32_t index = 0;
    for (const NodeEntry& e : net.Nodes()) {
      if (IsStateKind(e.m_node.m_kind) && e.m_node.m_name == name) {
        target = chain.StateOfNode(index);
        break;
      }
      ++index;
    }
    if (!target) {
      std::fprintf(stderr, "wendrel-cli analyze: %s: no state is named '%s'\n",
                   files[0].toLocal8Bit().constData(), name.c_str());
      return CLI_EXIT_USAGE;
    }
  }
  net.Clear();  // the chain has all it needs; a big network is memory

  // Analysed before anything is written, so that a refusal leaves no half
  // answer on the output.
  std::optional<ChainAnalysis> analysis;
  if (chain.IsValid()) {
    int64_t rows = 0, columns = 0;
    try {
      analysis = AnalyzeChain(chain, target, control);
      if (analysis) {
        rows = chain.StateCount();
        columns = static_cast<int64_t>(analysis->closedClasses.size());
      }
    } catch (const AnalysisTooLarge& e) {
      rows = e.rows;
      columns = e.columns;
    }
    // Every state is written with a column per closed class: a chain of
    // many small closed classes would make an answer of many gigabytes.
    if (columns > 0 && rows > control.maxAbsorptionEntries / columns) {
      std::fprintf(stderr,
                   "wendrel-cli analyze: %s: the absorption probabilities would be %lld states "
                   "times %lld closed classes, more than the limit of %lld; give "
                   "--max-absorption to raise it\n",
                   files[0].toLocal8Bit().constData(), static_cast<long long>(rows),
                   static_cast<long long>(columns),
                   static_cast<long long>(control.maxAbsorptionEntries));
      return CLI_EXIT_USAGE;
    }
  }

  // The passage times too come before any output.
  std::vector<std::vector<double>> times;
  if (passage) {
    if (!analysis) {
      std::fprintf(stderr,
                   "wendrel-cli analyze: %s: no passage matrix: the chain has states whose "
                   "probabilities are not those of a Markov chain\n",
                   files[0].toLocal8Bit().constData());
      return CLI_EXIT_USAGE;
    }
    for (size_t k = 0; k < analysis->closedClasses.size(); ++k) {
      std::optional<std::vector<double>> t =
          ClassPassageTimes(chain, *analysis, static_cast<int32_t>(k), control);
      const size_t size =
          analysis->classes[static_cast<size_t>(analysis->closedClasses[k])].states.size();
      times.push_back(t ? std::move(*t) : std::vector<double>(size * size, std::nan("")));
    }
  }

  AnswerWriter out;
  out.Outer().StartObject();
  out.Key("states");
  out.Outer().Int64(chain.StateCount());
  out.Key("ignored_arcs");
  out.Outer().Int64(chain.IgnoredArcs());
  out.Key("invalid");
  out.Piece(rapidjson::kArrayType, [&](AnswerWriter::Compact& w) {
    w.StartArray();
    for (const InvalidState& v : chain.Invalid()) {
      w.StartObject();
      w.Key("index");
      w.Int64(chain.NodeIndex(v.state));
      w.Key("reason");
      w.String(ReasonName(v.reason));
      w.EndObject();
    }
    w.EndArray();
  });
  out.Key("normalized");
  out.Piece(rapidjson::kArrayType, [&](AnswerWriter::Compact& w) {
    w.StartArray();
    for (const NormalizedState& v : chain.Normalized()) {
      w.StartObject();
      w.Key("index");
      w.Int64(chain.NodeIndex(v.state));
      w.Key("sum");
      Number(w, v.sum);
      w.EndObject();
    }
    w.EndArray();
  });
  if (analysis) WriteAnalysis(out, chain, *analysis);
  out.Outer().EndObject();
  out.Flush();
  std::fputc('\n', stdout);
  if (passage && !WritePassageMatrix(parser.value(passageOption), chain, *analysis, names, times))
    return CLI_EXIT_FILE;
  return CLI_EXIT_OK;
}
