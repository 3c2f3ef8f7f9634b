// wendrel-cli fit: the chain that explains observed sequences of states,
// saved as a network file, with an optional JSON report of the estimates.
#include <cmath>
#include <optional>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "chain_fit.h"
#include "chain_formats.h"
#include "commands.h"
#include "sequence_file.h"
#include "text_values.h"
#include "wendrel_doc.h"

namespace {

// Smoothing adds an arc between every two states seen; beyond the import's
// limit of arcs the network would be too large to use.
constexpr int64_t kMostArcs = ImportLimits{}.arcs;

// The names of the states without an outgoing observation, for the warning:
// the first few.
QString FirstNames(const ObservedSequences& observed, const std::vector<int32_t>& states) {
  // With 12 states the text lists ten quoted names and ends in "and 2 more". OneLine keeps a name
  // taken from the input from breaking the warning into several lines.
  constexpr size_t kShown = 10;
  QStringList shown;
  for (size_t k = 0; k < states.size() && k < kShown; ++k)
    shown << QStringLiteral("'%1'").arg(
        QString::fromStdString(OneLine(observed.names[static_cast<size_t>(states[k])])));
  QString text = shown.join(QStringLiteral(", "));
  if (states.size() > kShown) text += QStringLiteral(" and %1 more").arg(states.size() - kShown);
  return text;
}

}  // namespace

int RunFit(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption smoothingOption(QStringLiteral("smoothing"), QString(),
                                           QStringLiteral("A"));
  const QCommandLineOption confidenceOption(QStringLiteral("confidence"), QString(),
                                            QStringLiteral("LEVEL"));
  const QCommandLineOption jsonOption(QStringLiteral("json"), QString(),
                                      QStringLiteral("REPORT.json"));
  const QCommandLineOption formatOption(QStringLiteral("format"), QString(),
                                        QStringLiteral("lines|pairs"));
  const QCommandLineOption headerOption(QStringLiteral("header"));
  const QCommandLineOption noInitialOption(QStringLiteral("no-initial"));
  parser.addOptions(
      {smoothingOption, confidenceOption, jsonOption, formatOption, headerOption, noInitialOption});
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "fit", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("fit", "give the sequences file and the network file");

  FitOptions options;
  if (parser.isSet(smoothingOption)) {
    const std::optional<double> a = ParseNumber(parser.value(smoothingOption).toStdString());
    // The finite test turns away infinity and NaN; NaN would pass the comparison with 0 alone.
    if (!a || !std::isfinite(*a) || *a < 0)
      return UsageError("fit", "--smoothing takes a number from 0 up (the pseudo-count)");
    options.smoothing = *a;
  }
  if (parser.isSet(confidenceOption)) {
    const std::optional<double> level = ParseNumber(parser.value(confidenceOption).toStdString());
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!level || !(*level > 0 && *level < 1))
      return UsageError("fit", "--confidence takes a level between 0 and 1, both excluded");
    options.confidence = *level;
  }
  // Initial states are on unless switched off, so the option's presence is inverted here.
  options.initial = !parser.isSet(noInitialOption);
  SequenceReadOptions reading;
  reading.header = parser.isSet(headerOption);
  if (parser.isSet(formatOption)) {
    const QString format = parser.value(formatOption);
    if (format == QLatin1String("pairs"))
      reading.layout = SequenceLayout::Pairs;
    else if (format != QLatin1String("lines"))
      return UsageError(
          "fit", QStringLiteral("unknown format '%1'; the formats are lines, pairs").arg(format));
  }

  // Opened without the Text flag, so the line endings reach ReadSequences as they are in the file.
  QFile in(files[0]);
  if (!in.open(QIODevice::ReadOnly)) {
    PrintFileError(files[0], in.errorString());
    return CLI_EXIT_FILE;
  }
  const QByteArray bytes = in.readAll();
  // readAll cannot signal a failure in its result: it returns the bytes it got. Without this check
  // a chain could be fitted to only part of the sequences.
  if (in.error() != QFileDevice::NoError) {
    PrintFileError(files[0], in.errorString());
    return CLI_EXIT_FILE;
  }
  const SequenceReadResult read = ReadSequences(bytes, reading);
  if (!read.data) {
    QString where = files[0];
    if (read.error.line > 0) where += QStringLiteral(":%1").arg(read.error.line);
    if (read.error.column > 0) where += QStringLiteral(":%1").arg(read.error.column);
    PrintFileError(where, read.error.message);
    return CLI_EXIT_FILE;
  }
  const ObservedSequences& observed = *read.data;
  const int64_t states = static_cast<int64_t>(observed.names.size());
  // Counts the ordered pairs of different states, so 3 states give 3 * 2 = 6 arcs. The product is
  // taken in 64 bits, and the test comes before FitChain so that an oversized network is never
  // built. Without smoothing the test does not apply.
  if (options.smoothing > 0 && states * (states - 1) > kMostArcs) {
    PrintFileError(files[0], QStringLiteral("smoothing would join the %1 states by %2 arcs, more "
                                            "than the limit of %3")
                                 .arg(states)
                                 .arg(states * (states - 1))
                                 .arg(kMostArcs));
    return CLI_EXIT_USAGE;
  }
  if (observed.everyLineHoldsTwo)
    PrintWarning("fit", QStringLiteral("every line holds two states; if the file pairs a "
                                       "sequence with a state, give --format pairs"));

  const FittedChain fit = FitChain(static_cast<int32_t>(states), observed.sequences, options);
  // The entries of unleft are indices into observed.names, which is how FirstNames turns them into
  // text.
  if (!fit.unleft.empty())
    PrintWarning("fit", QStringLiteral("no transition out of %1 was observed; its probability "
                                       "stays in place")
                            .arg(FirstNames(observed, fit.unleft)));
  ImportedChain chain = FittedNetwork(observed, fit);
  for (const QString& w : chain.warnings) PrintWarning("fit", w);

  // The report is written in full beside its place before the network is
  // saved, and takes its place only once the network is: a failure leaves
  // both files as they were.
  std::optional<QSaveFile> report;
  if (parser.isSet(jsonOption)) {
    // The optional is filled only when --json is given, so below it also records whether a report
    // was asked for.
    report.emplace(parser.value(jsonOption));
    const QByteArray json = FitReportJson(observed, fit, options);
    // A short write counts as a failure. The bytes go to a temporary file, so a report already at
    // that path is untouched so far.
    if (!report->open(QIODevice::WriteOnly) || report->write(json) != json.size()) {
      PrintFileError(parser.value(jsonOption), report->errorString());
      return CLI_EXIT_FILE;
    }
  }
  // Returning here destroys the report without a commit, and QSaveFile then discards its temporary
  // file.
  if (!SaveChainAsNetwork(chain, files[1])) return CLI_EXIT_FILE;
  // commit() puts the finished report in place and also returns false for write errors that
  // surfaced only after write() returned, so its result has to be checked.
  if (report && !report->commit()) {
    PrintFileError(parser.value(jsonOption), report->errorString());
    return CLI_EXIT_FILE;
  }
  return CLI_EXIT_OK;
}
