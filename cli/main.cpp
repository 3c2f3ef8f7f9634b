// wendrel-cli: the headless driver of the document layer, for scripts.
#include <cstdio>

#include "commands.h"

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
      "1 for wrong usage, 2 for a file that cannot be opened, read or written.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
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
    return c.run(args);
  }
  std::fprintf(stderr, "wendrel-cli: unknown command '%s' (see wendrel-cli --help)\n",
               name.toLocal8Bit().constData());
  return CLI_EXIT_USAGE;
}
