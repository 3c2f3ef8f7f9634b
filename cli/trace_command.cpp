// wendrel-cli trace: the probabilities of states after every step, as CSV.
#include <vector>

#include <QCommandLineParser>

#include "commands.h"
#include "network_file.h"
#include "propagate_trace.h"
#include "text_values.h"
#include "trace_csv.h"


int RunTrace(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption stepsOption(QStringLiteral("steps"), QString(), QStringLiteral("N"));
  const QCommandLineOption statesOption(QStringLiteral("states"), QString(),
                                        QStringLiteral("NAME,..."));
  parser.addOptions({stepsOption, statesOption});
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "trace", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return UsageError("trace", "give one network file");
  // -1 stands for "not given", so that --steps 0 remains a valid request; the file's own number of
  // iterations is filled in once the file is read.
  int steps = -1;
  if (!ParseSteps(parser, stepsOption, "trace", &steps, &status)) return status;

  // Read without the propagation an open would run: the trace is one.
  CDocumentContents read;
  QString readError;
  if (!ReadDocumentFile(files[0], read, &readError)) {
    PrintFileError(files[0], readError);
    return CLI_EXIT_FILE;
  }
  // `nodes` and `states` below point into this network, so `read` must outlive them and its node
  // list must not change.
  const CNetwork& net = read.net;
  if (steps < 0) steps = read.settings.m_iterations;

  // The chosen states by position in the node list; every state by default.
  std::vector<int32_t> chosen;
  std::vector<const CNetNode*> nodes;  // by position
  std::vector<const CNetNode*> states;
  std::vector<int32_t> positions;
  // `states` and `positions` run in parallel. For a list of state A, a node of another kind and
  // state B, `states` holds A and B while `positions` holds 0 and 2.
  for (const NodeEntry& e : net.Nodes()) {
    if (IsStateKind(e.m_node.m_kind)) {
      states.push_back(&e.m_node);
      positions.push_back(static_cast<int32_t>(nodes.size()));
    }
    nodes.push_back(&e.m_node);
  }
  if (parser.isSet(statesOption)) {
    for (const QString& list : parser.values(statesOption)) {
      for (const QString& name : SplitNameList(list)) {
        const std::string wanted = name.toStdString();
        int32_t found = -1;
        int matches = 0;
        for (size_t k = 0; k < states.size(); ++k) {
          if (states[k]->m_name != wanted) continue;
          // Keeps the first match but goes on counting, since the error for an ambiguous name
          // tells how many states share it.
          if (matches++ == 0) found = positions[k];
        }
        // The name on one line, whatever it holds.
        const QString shown = QString::fromStdString(OneLine(wanted));
        if (matches == 0)
          return UsageError("trace",
                            QStringLiteral("%1 has no state named '%2'").arg(files[0], shown));
        if (matches > 1)
          return UsageError(
              "trace",
              QStringLiteral("%1 has %2 states named '%3'").arg(files[0]).arg(matches).arg(shown));
        // Columns follow the order of the request, not of the file, and a name given twice gets
        // two columns.
        chosen.push_back(found);
      }
    }
  } else {
    chosen = positions;
  }

  // The same CSV as the editor's plot saves.
  std::vector<std::string> names;
  // `chosen` holds positions among all nodes, so the names come from `nodes`; indexing `states`
  // would go wrong after the first node that is no state.
  for (const int32_t position : chosen) names.push_back(nodes[position]->m_name);
  QByteArray out = TraceCsvHeader(names);
  PropagateTrace(net, steps, chosen, [&out](int32_t step, std::span<const double> values) {
    AppendTraceCsvRow(out, step, values);
    PrintWhenFull(out);
    return true;
  });
  // Sends the rest that PrintWhenFull kept back, which for a short trace is the whole table.
  Print(out);
  return CLI_EXIT_OK;
}
