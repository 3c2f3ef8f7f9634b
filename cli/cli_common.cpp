#include <charconv>
#include <cstdio>

#include "commands.h"
#include "wendrel_doc.h"

QByteArray FormatDouble(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  return QByteArray(buf, r.ptr - buf);
}

void Print(const QByteArray& utf8) {
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

void PrintFileError(const QString& path, const QString& message) {
  std::fprintf(stderr, "wendrel-cli: %s: %s\n", path.toLocal8Bit().constData(),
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
    if (QLatin1String(c.name) != QLatin1String(command)) continue;
    Print(QByteArray("usage: wendrel-cli ") + c.name + " " + c.arguments + "\n" + c.summary + "\n");
  }
  return CLI_EXIT_OK;
}
