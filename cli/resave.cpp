/*
 * Opens the first file given and saves it as the second through the document class, so the output
 * is whatever a save writes after an open, not a byte copy.
 */
#include <QCommandLineParser>

#include "commands.h"
#include "wendrel_doc.h"

int RunResave(const QStringList& args) {
  QCommandLineParser parser;
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "resave", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("resave", "expects an input and an output file");
  CWendrelDoc doc;
  if (!OpenDocument(doc, files[0])) return CLI_EXIT_FILE;
  QString error;
  if (!doc.OnSaveDocument(files[1], &error)) {
    PrintFileError(files[1], error);
    return CLI_EXIT_FILE;
  }
  return CLI_EXIT_OK;
}
