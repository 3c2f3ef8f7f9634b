/*
 * Prints the nodes of one network file as CSV, recomputing them first when another step count is
 * asked for. Opening the document already runs the propagation, so the probabilities are ready
 * once OpenDocument succeeds. Rows follow the order of the network's node list, and index counts
 * them from 0.
 */
#include <QCommandLineParser>

#include "commands.h"
#include "text_values.h"
#include "wendrel_doc.h"

int RunCalc(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption stepsOption(QStringLiteral("steps"), QString(), QStringLiteral("N"));
  parser.addOption(stepsOption);
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "calc", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return UsageError("calc", "no file given");
  if (files.size() > 1)
    return UsageError("calc", QStringLiteral("unexpected argument '%1'").arg(files[1]));
  const QString path = files[0];
  int steps = -1;
  if (!ParseSteps(parser, stepsOption, "calc", &steps, &status)) return status;

  CWendrelDoc doc;
  if (!OpenDocument(doc, path)) return CLI_EXIT_FILE;
  // A value of -1 means --steps was not given, while 0 is a real request. A count equal to the
  // document's own needs no second run.
  if (steps >= 0 && steps != doc.Settings().m_iterations) {
    doc.Settings().m_iterations = steps;
    doc.Recalculate();
  }
  QByteArray out = "index,kind,name,probability,time\n";
  int index = 0;
  std::string line;
  for (const NodeEntry& e : doc.GetNetwork().Nodes()) {
    const CNetNode& n = e.m_node;
    line = std::to_string(index++) + ',' + std::to_string(n.m_kind) + ',';
    AppendCsvField(line, n.m_name);
    line += ',';
    AppendNumber(line, n.m_prob);
    line += ',';
    AppendNumber(line, n.m_time);
    line += '\n';
    out.append(line.data(), static_cast<qsizetype>(line.size()));
    PrintWhenFull(out);
  }
  // Prints the rows left since the last flush, which for a short table is the whole output.
  Print(out);
  return CLI_EXIT_OK;
}
