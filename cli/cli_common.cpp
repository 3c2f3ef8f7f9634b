/*
 * Holds the plumbing the subcommands share: reading arguments, opening and saving documents, and
 * writing results and errors. A subcommand adds its own options to a parser and passes it to
 * ParseArguments, then reads values such as --steps from the same parser. Results go to standard
 * output, and errors and warnings to standard error, so redirected output stays free of messages.
 * Helpers that return false have already reported the problem, so the caller only has to return a
 * status.
 */
#include <cstdio>

#include <QCommandLineParser>

#include "chain_formats.h"
#include "commands.h"
#include "network_file.h"
#include "text_values.h"
#include "wendrel_doc.h"

QByteArray FormatDouble(double v) {
  char buffer[kNumberChars];
  // WriteNumber returns the end of what it wrote, so the length comes from the pointer difference
  // and no terminating zero is needed.
  return QByteArray(buffer, WriteNumber(buffer, v) - buffer);
}

void Print(const QByteArray& utf8) {
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

void PrintWhenFull(QByteArray& out) {
  constexpr qsizetype kFlushAt = 1 << 20;
  // Below 1048576 bytes nothing is written, so the caller must still Print what remains after its
  // loop.
  if (out.size() < kFlushAt) return;
  Print(out);
  out.clear();
}

void PrintFileError(const QString& path, const QString& message) {
  // One line, whatever the file is called.
  std::fprintf(stderr, "wendrel-cli: %s: %s\n", OneLine(path.toLocal8Bit().toStdString()).c_str(),
               message.toUtf8().constData());
}

void PrintWarning(const char* command, const QString& message) {
  std::fprintf(stderr, "wendrel-cli %s: warning: %s\n", command, message.toUtf8().constData());
}

bool OpenDocument(CWendrelDoc& doc, const QString& path) {
  QString error;
  if (doc.OnOpenDocument(path, &error)) return true;
  PrintFileError(path, error);
  return false;
}

bool ReadNetworkOnly(const QString& path, CNetwork& net, COptionDlg& settings) {
  QString error;
  if (ReadNetworkFile(path, net, settings, &error)) return true;
  PrintFileError(path, error);
  return false;
}

bool SaveChainAsNetwork(ImportedChain& chain, const QString& path) {
  // The chain comes in by non-const reference, so callers read what they need from it, such as its
  // warnings, before this call.
  CDocumentContents contents = TakeDocumentContents(chain);
  CWendrelDoc doc;
  doc.NewFromContents(contents);
  QString error;
  if (doc.OnSaveDocument(path, &error)) return true;
  PrintFileError(path, error);
  return false;
}

int UsageError(const char* command, const QString& message) {
  std::fprintf(stderr, "wendrel-cli %s: %s (see wendrel-cli %s --help)\n", command,
               message.toUtf8().constData(), command);
  return CLI_EXIT_USAGE;
}

bool IsHelp(const QString& arg) {
  return arg == QLatin1String("-h") || arg == QLatin1String("--help");
}

int PrintCommandHelp(const char* command) {
  for (const CliCommand& c : Commands()) {
    // Wrapping both names compares their text; comparing the bare pointers would not.
    if (QLatin1String(c.name) != QLatin1String(command)) continue;
    Print(QByteArray("usage: wendrel-cli ") + c.name + " " + c.arguments + "\n" + c.summary + "\n");
  }
  return CLI_EXIT_OK;
}

namespace {

// The unknown option as the user wrote it: "--fast" rather than the parser's
// bare "fast".
QString AsWritten(const QString& name, const QStringList& args) {
  // Both sides are compared without dashes or value: for "--fast=3" the bare form is "fast" and
  // the result is "--fast". Arguments after "--" are files, so the search stops there.
  for (const QString& arg : args) {
    if (arg == QLatin1String("--")) break;
    if (!arg.startsWith(QLatin1Char('-'))) continue;
    QString bare = arg.section(QLatin1Char('='), 0, 0);
    while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
    if (bare == name) return arg.section(QLatin1Char('='), 0, 0);
  }
  // Reached when no argument matches as a whole, as with "-xy", which the parser reads as the
  // short options x and y; the name x then becomes "-x".
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

}  // namespace

bool ParseSteps(const QCommandLineParser& parser, const QCommandLineOption& option,
                const char* command, int* steps, int* status) {
  *steps = -1;
  if (!parser.isSet(option)) return true;
  const QString value = parser.value(option);
  bool ok = false;
  *steps = value.toInt(&ok);
  // toInt accepts a leading plus sign, so that form is turned away separately.
  if (ok && *steps >= 0 && *steps <= 1000000 && !value.startsWith(QLatin1Char('+'))) return true;
  *status = UsageError(command, QStringLiteral("--steps takes a whole number from 0 to 1000000"));
  return false;
}

bool ParseArguments(QCommandLineParser& parser, const char* command, const QStringList& args,
                    int* status) {
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOption(help);
  // The parser takes the first argument for the program's name.
  if (!parser.parse(QStringList{QStringLiteral("wendrel-cli")} + args)) {
    // parse() reports a failure and leaves the process running, unlike process(), so the message
    // and exit status stay under this function's control. Errors are handled before help: an
    // unknown option next to --help gives the usage error.
    const QStringList unknown = parser.unknownOptionNames();
    QString message = parser.errorText();  // "Missing value after '--steps'."
    if (!unknown.isEmpty())
      message = QStringLiteral("unknown option '%1'").arg(AsWritten(unknown.front(), args));
    // Qt's sentence is fitted into the middle of a line: "Missing value after '--steps'." becomes
    // "missing value after '--steps'".
    if (message.endsWith(QLatin1Char('.'))) message.chop(1);
    if (!message.isEmpty()) message[0] = message[0].toLower();
    *status = UsageError(command, message);
    return false;
  }
  if (parser.isSet(help)) {
    *status = PrintCommandHelp(command);
    return false;
  }
  return true;
}

QStringList SplitNameList(const QString& list) {
  // The list starts with one empty name, so an empty string gives one empty name and a trailing
  // comma adds another.
  QStringList names{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    if (c == QLatin1Char('"')) {
      // Inside quotes a doubled quote stands for one quote character, so "a""b" gives a"b. The
      // second of the pair is skipped, or it would close the quotes. Any other quote only switches
      // the quoted state, and if it is never closed the later commas stay part of the name.
      if (quoted && i + 1 < list.size() && list[i + 1] == QLatin1Char('"')) {
        names.back() += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == QLatin1Char(',') && !quoted) {
      names << QString();
    } else {
      names.back() += c;
    }
  }
  return names;
}
