#include <QCommandLineParser>

#include "commands.h"
#include "trace_csv.h"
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
  if (steps >= 0 && steps != doc.Settings().m_iterations) {
    doc.Settings().m_iterations = steps;
    doc.Recalculate();
  }
  QByteArray out = "index,kind,name,probability,time\n";
  int index = 0;
  for (const NodeEntry& e : doc.GetNetwork().Nodes()) {
    const CNetNode& n = e.m_node;
    out += QByteArray::number(index++) + ',' + QByteArray::number(n.m_kind) + ',' +
           CsvField(n.m_name) + ',' + FormatDouble(n.m_prob) + ',' + FormatDouble(n.m_time) + '\n';
    PrintWhenFull(out);
  }
  Print(out);
  return CLI_EXIT_OK;
}
