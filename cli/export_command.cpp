// wendrel-cli export: a network file in another format.
#include <cstdio>

#include <QCommandLineParser>

#include "chain_formats.h"
#include "commands.h"
#include "network_file.h"

int RunExport(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("F"));
  parser.addOption(format);
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "export", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("export", "give the network file and the output file");
  // An explicit --format wins over the output file's extension. Either lookup can give null, and
  // the two checks below tell an unknown format name from an extension that says nothing.
  const ChainFormat* chosen =
      parser.isSet(format) ? FindChainFormat(parser.value(format)) : ChainFormatForPath(files[1]);
  if (!chosen && parser.isSet(format))
    return UsageError("export", QStringLiteral("unknown format '%1'; the formats are %2")
                                    .arg(parser.value(format), ChainFormatNames()));
  if (!chosen)
    return UsageError("export", QStringLiteral("cannot tell the format from '%1'; give --format "
                                               "(%2)")
                                    .arg(files[1], ChainFormatNames()));

  // Exported as the file holds it: nothing is computed.
  CDocumentContents read;
  QString readError;
  // Reads the document's contents without opening a CWendrelDoc, so no propagation runs before the
  // export.
  if (!ReadDocumentFile(files[0], read, &readError)) {
    PrintFileError(files[0], readError);
    return CLI_EXIT_FILE;
  }
  const ChainToExport chain{read.net, read.settings, read.zoom, read.windowRect};
  QStringList warnings;
  QString error;
  QString failed;
  const ExportOutcome outcome =
      ExportChainFile(files[1], *chosen, chain, &warnings, &error, &failed);
  // Warnings are printed before the outcome is looked at, so they also appear when the export
  // fails.
  for (const QString& w : warnings) PrintWarning("export", w);
  // A refused export counts as a usage mistake and returns 1; a file that could not be written
  // returns 2.
  switch (outcome) {
    case ExportOutcome::Written:
      return CLI_EXIT_OK;
    case ExportOutcome::Refused:
      return UsageError("export", error);
    case ExportOutcome::NotWritten:
      // The file that could not be written: a companion, perhaps.
      PrintFileError(failed, error);
      return CLI_EXIT_FILE;
  }
  // The cases above all return, but the function still needs a value for an enum value outside
  // them.
  return CLI_EXIT_FILE;
}
