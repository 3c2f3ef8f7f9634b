#include "commands.h"
#include "wendrel_doc.h"

int RunResave(const QStringList& args) {
  if (args.size() != 2) return UsageError("resave", "expects an input and an output file");
  CWendrelDoc doc;
  if (!OpenDocument(doc, args[0])) return CLI_EXIT_FILE;
  QString error;
  if (!doc.OnSaveDocument(args[1], &error)) {
    PrintFileError(args[1], error);
    return CLI_EXIT_FILE;
  }
  return CLI_EXIT_OK;
}
