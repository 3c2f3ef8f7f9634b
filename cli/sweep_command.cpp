// wendrel-cli sweep: a measure of the chain at every point of a range of its
// variables, as CSV.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <QCommandLineParser>

#include "commands.h"
#include "exact_formula.h"
#include "network.h"
#include "network_file.h"
#include "option_settings.h"
#include "study.h"
#include "study_csv.h"
#include "text_values.h"

namespace {

// "p=0:1:101": the variable, both ends and the number of points.
bool ParseRange(const QString& text, StudyRange& range) {
  // The last '=' separates the variable from the range, as the range itself holds none. For
  // "p=0:1:101" eq is 1 and the parts are "0", "1" and "101". `eq <= 0` refuses both a missing '='
  // (-1) and an empty name (0).
  const qsizetype eq = text.lastIndexOf(QLatin1Char('='));
  if (eq <= 0) return false;
  const QStringList parts = text.mid(eq + 1).split(QLatin1Char(':'));
  if (parts.size() != 3) return false;
  const std::optional<double> from = ParseNumber(parts[0].toStdString());
  const std::optional<double> to = ParseNumber(parts[1].toStdString());
  // Read as 64 bits and clamped below: 5000000000 points become 2147483647, still far too many,
  // where a plain cast could wrap round to a modest number.
  const std::optional<int64_t> points = ParseInteger(parts[2].toStdString());
  // `range` is filled only after all three parts were read, so a refused text leaves it untouched.
  if (!from || !to || !points) return false;
  range.variable = text.left(eq).toStdString();
  range.from = *from;
  range.to = *to;
  // Beyond the limits either way, the study says so itself.
  range.points = static_cast<int32_t>(std::clamp<int64_t>(*points, INT32_MIN, INT32_MAX));
  return true;
}

// "q=1-p": the variable and its expression.
bool ParseTied(const QString& text, TiedVariable& tied) {
  // Here the first '=' counts, and any later one belongs to the expression. "q=1-p" gives "q" and
  // "1-p"; the second test refuses "q=", which has no expression.
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  if (eq <= 0 || eq + 1 >= text.size()) return false;
  tied.variable = text.left(eq).toStdString();
  tied.expression = text.mid(eq + 1).toStdString();
  return true;
}

}  // namespace

int RunSweep(const QStringList& args) {
  QCommandLineParser parser;
  // Lets a long option be written with one dash: -log is then --log and not the three short
  // options l, o and g. It has to be set before the arguments are parsed.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption varyOption(QStringLiteral("vary"), QString(),
                                      QStringLiteral("V=FROM:TO:POINTS"));
  const QCommandLineOption logOption(QStringLiteral("log"));
  const QCommandLineOption setOption(QStringLiteral("set"), QString(), QStringLiteral("U=EXPR"));
  const QCommandLineOption measureOption(QStringLiteral("measure"), QString(), QStringLiteral("M"));
  const QCommandLineOption stateOption(QStringLiteral("state"), QString(),
                                       QStringLiteral("NAME,..."));
  const QCommandLineOption targetOption(QStringLiteral("target"), QString(),
                                        QStringLiteral("NAME"));
  const QCommandLineOption stepsOption(QStringLiteral("steps"), QString(), QStringLiteral("N"));
  const QCommandLineOption exactOption(QStringLiteral("exact"));
  parser.addOptions({varyOption, logOption, setOption, measureOption, stateOption, targetOption,
                     stepsOption, exactOption});
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "sweep", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return UsageError("sweep", "no file given");
  if (files.size() > 1)
    return UsageError("sweep", QStringLiteral("unexpected argument '%1'").arg(files[1]));

  StudyDefinition definition;
  // values() returns each occurrence in the order given, and the ranges keep that order; value()
  // would return only the last.
  const QStringList varies = parser.values(varyOption);
  if (varies.isEmpty()) return UsageError("sweep", "--vary is needed");
  if (varies.size() > 2) return UsageError("sweep", "--vary is given at most twice");
  for (const QString& text : varies) {
    StudyRange range;
    if (!ParseRange(text, range))
      return UsageError("sweep",
                        QStringLiteral("--vary takes NAME=FROM:TO:POINTS, not '%1'").arg(text));
    definition.ranges.push_back(range);
  }
  // One flag for the whole study: with two --vary options it applies to both ranges.
  definition.logarithmic = parser.isSet(logOption);
  for (const QString& text : parser.values(setOption)) {
    TiedVariable tied;
    if (!ParseTied(text, tied))
      return UsageError("sweep", QStringLiteral("--set takes NAME=EXPRESSION, not '%1'").arg(text));
    definition.tied.push_back(tied);
  }
  if (!parser.isSet(measureOption)) return UsageError("sweep", "--measure is needed");
  const QString measure = parser.value(measureOption);
  // This measure carries its state in its own text: "absorption:" is 11 characters long, so
  // mid(11) of "absorption:Done" is "Done". The next branch turns Absorption away, so the bare
  // word ends as an unknown measure instead of a study without a state.
  if (measure.startsWith(QLatin1String("absorption:"))) {
    definition.measure = StudyMeasure::Absorption;
    definition.closedState = measure.mid(11).toStdString();
    if (definition.closedState.empty())
      return UsageError("sweep", "absorption:NAME needs the name of a state");
  } else if (const auto m = StudyMeasureFromName(measure.toStdString());
             m && *m != StudyMeasure::Absorption) {
    definition.measure = *m;
  } else {
    return UsageError("sweep", QStringLiteral("unknown measure '%1'").arg(measure));
  }
  // Measure and target have to agree in both directions: a target the measure has no use for is
  // refused just like a missing one, rather than silently ignored.
  if (parser.isSet(targetOption)) {
    if (!NeedsTarget(definition.measure))
      return UsageError("sweep", "--target is for hitting_probability and passage_time");
    definition.target = parser.value(targetOption).toStdString();
  } else if (NeedsTarget(definition.measure)) {
    return UsageError("sweep", QStringLiteral("%1 needs --target").arg(measure));
  }
  // The option may be repeated and each one may list several names; all of them end up in one
  // list, in the order given.
  for (const QString& list : parser.values(stateOption))
    for (const QString& name : SplitNameList(list)) definition.states.push_back(name.toStdString());
  // -1 stands for "not given". The tests below ask for >= 0, so an explicit --steps 0 counts as
  // given and is not replaced by the file's setting.
  int steps = -1;
  if (!ParseSteps(parser, stepsOption, "sweep", &steps, &status)) return status;
  if (steps >= 0 && definition.measure != StudyMeasure::Probability &&
      definition.measure != StudyMeasure::Time)
    return UsageError("sweep", "--steps is for probability and time");

  CNetwork net;
  COptionDlg settings;
  // Checks that need only the command line are done by now, so wrong usage is reported without
  // reading a possibly big file.
  if (!ReadNetworkOnly(files[0], net, settings)) return CLI_EXIT_FILE;
  // The steps an open leaves, as calc takes them.
  definition.steps = steps >= 0 ? steps : settings.m_iterations;
  // Has to come before both ways on from here, as the exact formulas and the study each take
  // settings.m_variables.
  settings.ParseVariables();
  if (parser.isSet(exactOption)) {
    // One line per state: its formula, and where the chain's shape changes.
    auto exact = ExactMeasure(net, settings.m_variables, definition);
    // The result is either a problem or the formula. The problem must be ruled out first, because
    // std::get below throws when the other alternative is held.
    if (const StudyProblem* problem = std::get_if<StudyProblem>(&exact)) {
      PrintFileError(files[0], QString::fromStdString(problem->message));
      return CLI_EXIT_USAGE;
    }
    const ExactFormula& formula = std::get<ExactFormula>(exact);
    std::string text = "state,formula,except\n";
    // `formulas` and `stateNames` run in parallel, one entry per state. The exceptions belong to
    // the whole result, so the same text is repeated in every row.
    for (size_t k = 0; k < formula.formulas.size(); ++k) {
      AppendCsvField(text, formula.stateNames[k]);
      text += ',';
      AppendCsvField(text, formula.formulas[k]);
      text += ',';
      AppendCsvField(text, formula.exceptions);
      text += '\n';
    }
    // The length is passed along so that the text is taken whole, without a search for a
    // terminating zero.
    Print(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    return CLI_EXIT_OK;
  }
  auto prepared = Study::Prepare(net, settings.m_variables, definition);
  if (const StudyProblem* problem = std::get_if<StudyProblem>(&prepared)) {
    PrintFileError(files[0], QString::fromStdString(problem->message));
    return CLI_EXIT_USAGE;
  }
  // A reference into `prepared`, which must therefore stay alive and unchanged until the last row
  // is made.
  const Study& study = std::get<Study>(prepared);
  net.Clear();  // the study holds what it needs; a big network is memory

  // Computed before anything is written: no half table on the output.
  const std::optional<std::vector<StudyPoint>> points = study.Run();
  const std::string header = StudyCsvHeader(study);
  QByteArray out(header.data(), static_cast<qsizetype>(header.size()));
  // `out` already holds the header, so header and rows leave through the same buffer, and a small
  // table goes out in the single Print at the end.
  for (const StudyPoint& p : *points) {
    std::string row;
    AppendStudyCsvRow(row, p);
    out.append(row.data(), static_cast<qsizetype>(row.size()));
    PrintWhenFull(out);
  }
  Print(out);
  return CLI_EXIT_OK;
}
