#pragma once

#include <span>

#include <QString>
#include <QStringList>

class CNetwork;
class COptionDlg;
class CWendrelDoc;
struct ImportedChain;
class QCommandLineOption;
class QCommandLineParser;

// Exit statuses of every subcommand.
enum : int { CLI_EXIT_OK = 0, CLI_EXIT_USAGE = 1, CLI_EXIT_FILE = 2 };

// One subcommand: its name, its arguments and a line of help. A new
// subcommand is one source file defining Run<Name> and one row in
// command_table.cpp.
struct CliCommand {
  const char* name;
  const char* arguments;
  const char* summary;
  int (*run)(const QStringList& args);
};

std::span<const CliCommand> Commands();

int RunAnalyze(const QStringList& args);
int RunCalc(const QStringList& args);
int RunExport(const QStringList& args);
int RunFit(const QStringList& args);
int RunImport(const QStringList& args);
int RunInfo(const QStringList& args);
int RunRender(const QStringList& args);
int RunResave(const QStringList& args);
int RunSimulate(const QStringList& args);
int RunSweep(const QStringList& args);
int RunTrace(const QStringList& args);

// Helpers shared by the subcommands.

// Reads the arguments of `command` (without the command's name) with the
// subcommand's own parser, which holds its options; -h and --help are added
// here, and "--" ends the options. False: the caller returns `*status` at
// once, the help having been printed (0) or a usage error reported (1).
bool ParseArguments(QCommandLineParser& parser, const char* command, const QStringList& args,
                    int* status);

// The value of --steps when it is set (a whole number from 0 to 1000000),
// else -1 in `*steps`. False: a usage error was reported and the caller
// returns `*status`.
bool ParseSteps(const QCommandLineParser& parser, const QCommandLineOption& option,
                const char* command, int* steps, int* status);

// Opens `path` as the editor does; on failure prints one line naming the file
// to standard error and returns false.
bool OpenDocument(CWendrelDoc& doc, const QString& path);
// Reads only the network and options of `path`, without the propagation an
// open runs; on failure prints one line naming the file and returns false.
bool ReadNetworkOnly(const QString& path, CNetwork& net, COptionDlg& settings);
// Saves a chain made outside the editor (imported, fitted) as the editor
// saves a new document holding it; on failure prints one line naming the
// file and returns false.
bool SaveChainAsNetwork(ImportedChain& chain, const QString& path);
// "wendrel-cli: PATH: MESSAGE" on standard error.
void PrintFileError(const QString& path, const QString& message);
// "wendrel-cli COMMAND: warning: MESSAGE" on standard error.
void PrintWarning(const char* command, const QString& message);
// A usage mistake of `command`, with a pointer to its help; returns CLI_EXIT_USAGE.
int UsageError(const char* command, const QString& message);
// True for -h and --help.
bool IsHelp(const QString& arg);
// The help of one command on standard output; returns CLI_EXIT_OK.
int PrintCommandHelp(const char* command);
// A number as "%.17g" prints it in the C locale.
QByteArray FormatDouble(double v);
// UTF-8 to standard output.
void Print(const QByteArray& utf8);
// Prints `out` and empties it once it holds a megabyte: a long table is
// written as it is made instead of sitting in memory beside the network.
void PrintWhenFull(QByteArray& out);
// The names of a list option (--states, --state): a CSV record, so that a
// name with a comma can be given in quotes ("a, b",c).
QStringList SplitNameList(const QString& list);
