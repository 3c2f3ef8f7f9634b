// wendrel-cli: the headless driver of the document layer, for scripts.
#include <cstdio>
#include <new>

#include "commands.h"
#include "file_access.h"
#include "texts_doc.h"
#include "ui_language.h"
#include "ui_text.h"

namespace {

void PrintHelp(FILE* out) {
  std::fputs(
      "usage: wendrel-cli COMMAND ARGS...\n"
      "Reads and writes Wendrel network files (.net) without a window.\n\n"
      "commands:\n",
      out);
  for (const CliCommand& c : Commands())
    std::fprintf(out, "  %s %s\n      %s\n", c.name, c.arguments,
                 QByteArray(c.summary).replace("\n", "\n      ").constData());
  std::fputs(
      "\nErrors go to standard error, one line each. Exit status: 0 on success,\n"
      "1 for wrong usage, 2 for a file that cannot be opened, read or written\n"
      "(or too little memory).\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like a full disk.
  IgnoreFileSizeLimitSignal();
  // The messages that come from the editor's texts follow the user's language
  // as the editor does; the tool's own messages are English in any case.
  SetUiLanguage(SystemUiLanguage());
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (args.isEmpty()) {
    PrintHelp(stderr);
    return CLI_EXIT_USAGE;
  }
  const QString name = args.takeFirst();
  if (IsHelp(name) || name == QLatin1String("help")) {
    PrintHelp(stdout);
    return CLI_EXIT_OK;
  }
  for (const CliCommand& c : Commands()) {
    if (name != QLatin1String(c.name)) continue;
    try {
      return c.run(args);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "wendrel-cli: %s\n", Text(TEXT_DOC_OUT_OF_MEMORY).toUtf8().constData());
      return CLI_EXIT_FILE;
    }
  }
  std::fprintf(stderr, "wendrel-cli: unknown command '%s' (see wendrel-cli --help)\n",
               name.toLocal8Bit().constData());
  return CLI_EXIT_USAGE;
}
