// wendrel-cli simulate: random paths of the chain a network file describes,
// and how often the runs are in each state after each step.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QCommandLineParser>
#include <QSaveFile>

#include "chain_simulation.h"
#include "commands.h"
#include "markov_chain.h"
#include "network.h"
#include "network_file.h"
#include "option_settings.h"
#include "text_values.h"
#include "trace_csv.h"

namespace {

// Up to these limits the narrower types further on are wide enough: step 1'000'000'000 fits the
// int32_t given to AppendTraceCsvRow (up to 2'147'483'647), and that many runs in one state fit a
// uint32_t count. Check both before raising a limit.
constexpr int64_t kMostSteps = 1'000'000'000;
constexpr int64_t kMostRuns = 1'000'000'000;

// Takes the whole text or nothing. For an unsigned type from_chars accepts no sign and no leading
// space, and it reports a value beyond 64 bits in `ec`. Comparing `end` with the end of the text
// refuses a tail: "12x" stops after 12 and gives nullopt.
std::optional<uint64_t> ParseUnsigned(const QString& value) {
  const std::string text = value.toStdString();
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// The value of a whole-number option from `least` to `most`, or `fallback`
// when it is not set. False: a usage error was reported into `*status`.
bool ParseCount(const QCommandLineParser& parser, const QCommandLineOption& option, uint64_t least,
                uint64_t most, uint64_t* value, int* status) {
  // `*value` is left alone here, so the fallback is whatever the caller initialised it with.
  if (!parser.isSet(option)) return true;
  const std::optional<uint64_t> v = ParseUnsigned(parser.value(option));
  if (v && *v >= least && *v <= most) {
    *value = *v;
    return true;
  }
  *status = UsageError("simulate", QStringLiteral("--%1 takes a whole number from %2 to %3")
                                       .arg(option.names().front())
                                       .arg(least)
                                       .arg(most));
  return false;
}

const char* InvalidText(InvalidReason reason) {
  switch (reason) {
    case InvalidReason::NotFinite:
      return "an arc's probability is not a finite number";
    case InvalidReason::Negative:
      return "an arc's probability is negative";
    case InvalidReason::OverOne:
      return "its arcs add up to more than 1";
  }
  // Reached only by a value outside the enumeration. With no default in the switch, compilers can
  // warn when a new reason has no text.
  return "";
}

// A file written whole or not at all: the text goes to a file beside it and
// replaces the old one only when all of it was written.
class OutputFile {
 public:
  explicit OutputFile(const QString& path) : m_file(path) {}
  bool Open() { return m_file.open(QIODevice::WriteOnly); }
  // Hands the text over a megabyte at a time.
  void WriteWhenFull(QByteArray& text) {
    // The threshold is 1 << 20 = 1'048'576 bytes. A shorter text stays with the caller, who must
    // end with Write() to get the rest out.
    if (text.size() >= (1 << 20)) Write(text);
  }
  void Write(QByteArray& text) {
    // A failed or short write is only remembered, so callers can go on and ask Failed() at the
    // end. The text is cleared either way, ready to be filled again.
    if (m_file.write(text) != text.size()) m_failed = true;
    text.clear();
  }
  bool Failed() const { return m_failed; }
  bool Commit() {
    // One lost write spoils the file even if later ones succeeded, so the old file has to stay:
    // cancelWriting() gives up the new text.
    if (m_failed) {
      m_file.cancelWriting();
      return false;
    }
    return m_file.commit();
  }
  QString Error() const { return m_file.errorString(); }

 private:
  QSaveFile m_file;
  bool m_failed = false;
};

}  // namespace

int RunSimulate(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption stepsOption(QStringLiteral("steps"), QString(), QStringLiteral("N"));
  const QCommandLineOption runsOption(QStringLiteral("runs"), QString(), QStringLiteral("R"));
  const QCommandLineOption seedOption(QStringLiteral("seed"), QString(), QStringLiteral("S"));
  const QCommandLineOption pathsOption(QStringLiteral("paths"), QString(),
                                       QStringLiteral("OUT.csv"));
  const QCommandLineOption frequenciesOption(QStringLiteral("frequencies"), QString(),
                                             QStringLiteral("OUT.csv"));
  const QCommandLineOption threadsOption(QStringLiteral("threads"), QString(), QStringLiteral("T"));
  parser.addOptions(
      {stepsOption, runsOption, seedOption, pathsOption, frequenciesOption, threadsOption});
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "simulate", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return UsageError("simulate", "give one network file");
  if (!parser.isSet(stepsOption))
    return UsageError("simulate", "give the number of steps, --steps N");
  // What holds for options not given: one run and seed 0. Zero threads can only mean that
  // --threads is absent, as the option itself starts at 1.
  uint64_t steps = 0, runs = 1, seed = 0, threads = 0;
  // The first bad option ends the chain of ||, so a single usage error is printed.
  if (!ParseCount(parser, stepsOption, 0, kMostSteps, &steps, &status) ||
      !ParseCount(parser, runsOption, 1, kMostRuns, &runs, &status) ||
      !ParseCount(parser, seedOption, 0, UINT64_MAX, &seed, &status) ||
      !ParseCount(parser, threadsOption, 1, 256, &threads, &status))
    return status;

  CNetwork net;
  COptionDlg settings;
  if (!ReadNetworkOnly(files[0], net, settings)) return CLI_EXIT_FILE;
  const MarkovChain chain = ExtractChain(net);
  // names[i] has to belong to state i of the chain, because state numbers index this vector from
  // here on. The loop therefore follows the order of the node list and passes over nodes that are
  // not states.
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(chain.StateCount()));
  for (const NodeEntry& e : net.Nodes())
    if (IsStateKind(e.m_node.m_kind)) names.push_back(e.m_node.m_name);
  net.Clear();  // the chain and the names are all that is needed

  // The rows analyze refuses cannot be sampled: a draw needs probabilities.
  if (chain.StateCount() == 0) {
    // The file itself could be read, so content that cannot be simulated ends with the usage
    // status, not the file status.
    PrintFileError(files[0], QStringLiteral("the network has no states to simulate"));
    return CLI_EXIT_USAGE;
  }
  if (!chain.IsValid()) {
    // Each invalid state gets its own line before the command gives up, so they can all be
    // corrected in one go.
    for (const InvalidState& v : chain.Invalid())
      std::fprintf(stderr, "wendrel-cli simulate: %s: state %d '%s' is no probability row: %s\n",
                   files[0].toLocal8Bit().constData(), chain.NodeIndex(v.state),
                   OneLine(names[static_cast<size_t>(v.state)]).c_str(), InvalidText(v.reason));
    return CLI_EXIT_USAGE;
  }
  {
    std::unordered_set<std::string> seen;
    for (const std::string& name : names)
      if (!seen.insert(name).second) {
        PrintWarning("simulate", QStringLiteral("several states are named '%1'; the output "
                                                "cannot tell them apart")
                                     .arg(QString::fromStdString(OneLine(name))));
        // One warning is enough, however many names repeat.
        break;
      }
  }

  const ChainSampler sampler(chain, kDefaultRowSampler);
  // Standard output is only for paths, and only when neither file is asked for. With --frequencies
  // alone no path rows are made at all.
  const bool toStandardOutput = !parser.isSet(pathsOption) && !parser.isSet(frequenciesOption);

  // Both files are opened first and replace what was there only once both
  // are written: a failure leaves neither half made.
  std::optional<OutputFile> pathsFile, frequenciesFile;
  const auto open = [&](std::optional<OutputFile>& file, const QCommandLineOption& option) {
    if (!parser.isSet(option)) return true;
    // A QSaveFile can be neither copied nor moved, so it is built in place. An option not given
    // leaves its optional empty, which is what the later steps test.
    file.emplace(parser.value(option));
    if (file->Open()) return true;
    PrintFileError(parser.value(option), file->Error());
    return false;
  };
  if (!open(pathsFile, pathsOption) || !open(frequenciesFile, frequenciesOption))
    return CLI_EXIT_FILE;

  if (pathsFile || toStandardOutput) {
    std::vector<std::string> quoted(names.size());
    // Quoted once per state, since a row is written for every step of every run and only has to
    // append the ready field.
    for (size_t i = 0; i < names.size(); ++i) AppendCsvField(quoted[i], names[i]);
    QByteArray out("run,step,state\n");
    // Step by step, so that a long path is never held whole.
    const auto row = [&](const QByteArray& prefix, uint64_t t, int32_t state) {
      out += prefix;
      out += QByteArray::number(static_cast<qulonglong>(t));
      out += ',';
      out += quoted[static_cast<size_t>(state)];
      out += '\n';
      if (pathsFile)
        pathsFile->WriteWhenFull(out);
      else
        PrintWhenFull(out);
    };
    // Rows are grouped by run, and each run adds one for step 0: --runs 2 --steps 3 gives 2 * (3 +
    // 1) = 8 rows below the header.
    for (uint64_t run = 0; run < runs; ++run) {
      const QByteArray prefix = QByteArray::number(static_cast<qulonglong>(run)) + ',';
      // Draw number 0 of a run picks its starting state and draw t the move into step t, so no
      // number serves twice within a run.
      int32_t state = sampler.Start(Draw(seed, run, 0));
      row(prefix, 0, state);
      for (uint64_t t = 1; t <= steps; ++t) {
        state = sampler.Next(state, Draw(seed, run, t));
        row(prefix, t, state);
      }
    }
    // What is left is below the threshold of WriteWhenFull or PrintWhenFull, and would be lost
    // without this last write.
    if (pathsFile)
      pathsFile->Write(out);
    else
      Print(out);
  }

  if (frequenciesFile) {
    QByteArray out = TraceCsvHeader(names);
    std::vector<double> shares(names.size());
    const double total = static_cast<double>(runs);
    SimulationRequest request;
    request.seed = seed;
    request.runs = static_cast<int64_t>(runs);
    request.steps = static_cast<int64_t>(steps);
    request.threads = static_cast<unsigned>(threads);
    SimulateCounts(sampler, request, [&](int64_t step, std::span<const uint32_t> counts) {
      // `total` is a double, so this is no integer division: 1 of 4 runs gives 0.25. `shares` is
      // reused for each step and overwritten in full.
      for (size_t i = 0; i < counts.size(); ++i) shares[i] = counts[i] / total;
      AppendTraceCsvRow(out, static_cast<int32_t>(step), shares);
      frequenciesFile->WriteWhenFull(out);
      return true;
    });
    frequenciesFile->Write(out);
  }

  // A write that failed (a full disk) keeps both files from replacing theirs.
  const auto path = [&](const std::optional<OutputFile>* file) {
    // Tells the files apart by address, so it must be given a pointer to one of the two optionals
    // themselves, never to a copy.
    return parser.value(file == &pathsFile ? pathsOption : frequenciesOption);
  };
  // Both files are checked for failed writes before either is committed; in a single loop the
  // first could replace its old file before the second was found to have failed.
  for (const auto* file : {&pathsFile, &frequenciesFile}) {
    if (*file && (*file)->Failed()) {
      PrintFileError(path(file), (*file)->Error());
      return CLI_EXIT_FILE;
    }
  }
  for (auto* file : {&pathsFile, &frequenciesFile}) {
    if (*file && !(*file)->Commit()) {
      PrintFileError(path(file), (*file)->Error());
      return CLI_EXIT_FILE;
    }
  }
  return CLI_EXIT_OK;
}
