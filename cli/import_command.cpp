// wendrel-cli import: a chain in another format saved as a network file.
#include <climits>
#include <optional>

#include <QCommandLineParser>
#include <QFileInfo>

#include "chain_formats.h"
#include "commands.h"
#include "network_file.h"
#include "text_values.h"
#include "wendrel_doc.h"

namespace {

// The largest value of --max-states and --max-arcs: states and arcs are
// numbered with 32 bits.
constexpr int64_t kLargestLimit = INT32_MAX;

// The value of a limit's option, when it is set. False: a usage error was
// reported.
bool ParseLimit(const QCommandLineParser& parser, const QCommandLineOption& option, int64_t* limit,
                int* status) {
  // An option that is not set leaves the limit at the default the caller put there.
  if (!parser.isSet(option)) return true;
  // An empty result means the text is not an integer; it is tested before the range so that the
  // value is never read from an empty optional.
  const std::optional<int64_t> value = ParseInteger(parser.value(option).toStdString());
  if (value && *value >= 1 && *value <= kLargestLimit) {
    *limit = *value;
    return true;
  }
  *status = UsageError("import", QStringLiteral("--%1 takes a whole number from 1 to %2")
                                     .arg(option.names().front())
                                     .arg(kLargestLimit));
  return false;
}

}  // namespace

int RunImport(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("F"));
  const QCommandLineOption maxStates(QStringLiteral("max-states"), QString(), QStringLiteral("N"));
  const QCommandLineOption maxArcs(QStringLiteral("max-arcs"), QString(), QStringLiteral("N"));
  parser.addOptions({format, maxStates, maxArcs});
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "import", args, &status)) return status;
  ImportLimits limits;
  // The second limit is not looked at when the first is wrong, so only one usage error is printed.
  if (!ParseLimit(parser, maxStates, &limits.states, &status) ||
      !ParseLimit(parser, maxArcs, &limits.arcs, &status))
    return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("import", "give the input file and the network file");
  // Stays null when the format is to be told from the path; the branch below only checks that the
  // extension is known, so that a bad one is reported as a usage error before any file is read.
  const ChainFormat* chosen = nullptr;
  if (parser.isSet(format)) {
    chosen = FindChainFormat(parser.value(format));
    if (!chosen)
      return UsageError("import", QStringLiteral("unknown format '%1'; the formats are %2")
                                      .arg(parser.value(format), ChainFormatNames()));
  } else if (!ChainFormatForPath(files[0])) {
    return UsageError("import", QStringLiteral("cannot tell the format from '%1'; give --format "
                                               "(%2)")
                                    .arg(files[0], ChainFormatNames()));
  }

  // The limits go in with the read, so a chain over them comes back as an error like any other
  // failure.
  ImportResult read = ImportChainFile(files[0], chosen, limits);
  if (!read.Ok()) {
    const FormatError& e = read.error;
    QString where = files[0];
    // The error may lie in a second file that belongs to the input. Its name is the input's with
    // the suffix replaced: for model.tra and the companion lab it is model.lab. suffix() leaves
    // out the dot, so one more character is cut, and a path without a suffix just gets the new one
    // added.
    if (!e.companion.isEmpty()) {
      const QString suffix = QFileInfo(where).suffix();
      if (!suffix.isEmpty()) where.chop(suffix.size() + 1);
      where += QLatin1Char('.') + e.companion;
    }
    // Line and column are added only when above 0, as in "model.lab:4:2".
    if (e.line > 0) where += QStringLiteral(":%1").arg(e.line);
    if (e.column > 0) where += QStringLiteral(":%1").arg(e.column);
    PrintFileError(where, e.message);
    return CLI_EXIT_FILE;
  }
  // Printed before the save, which receives the chain by non-const reference.
  for (const QString& w : read.chain->warnings) PrintWarning("import", w);

  if (!SaveChainAsNetwork(*read.chain, files[1])) return CLI_EXIT_FILE;
  return CLI_EXIT_OK;
}
