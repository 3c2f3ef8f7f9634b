#include "commands.h"
#include "wendrel_doc.h"

namespace {

// A CSV field, quoted only when it has to be.
QByteArray CsvField(const std::string& text) {
  const QByteArray raw = QByteArray::fromStdString(text);
  if (!raw.contains(',') && !raw.contains('"') && !raw.contains('\n') && !raw.contains('\r'))
    return raw;
  return '"' + QByteArray(raw).replace("\"", "\"\"") + '"';
}

}  // namespace

int RunCalc(const QStringList& args) {
  QString path;
  int steps = -1;
  for (int i = 0; i < args.size(); ++i) {
    QString value;
    if (args[i] == QLatin1String("--steps")) {
      if (++i == args.size()) return UsageError("calc", "--steps needs a number");
      value = args[i];
    } else if (args[i].startsWith(QLatin1String("--steps="))) {
      value = args[i].mid(8);
    } else if (args[i].startsWith(QLatin1Char('-')) && args[i].size() > 1) {
      return UsageError("calc", QStringLiteral("unknown option '%1'").arg(args[i]));
    } else if (path.isEmpty()) {
      path = args[i];
      continue;
    } else {
      return UsageError("calc", QStringLiteral("unexpected argument '%1'").arg(args[i]));
    }
    bool ok = false;
    steps = value.toInt(&ok);
    if (!ok || steps < 0 || steps > 1000000 || value.startsWith(QLatin1Char('+')))
      return UsageError("calc", QStringLiteral("--steps takes a whole number from 0 to 1000000"));
  }
  if (path.isEmpty()) return UsageError("calc", "no file given");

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
  }
  Print(out);
  return CLI_EXIT_OK;
}
