#pragma once

// Runs the command-line tool as a program of its own and keeps what it said.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliResult {
  int status = -1;  // -1: it did not end, or ended by a signal
  QByteArray out;
  QByteArray err;
};

// `limit`, when given, is a shell resource limit to run it under
// ("ulimit -f 1").
inline CliResult RunCli(const QStringList& args, const QString& limit = QString(),
                        int timeoutMs = 120000) {
  QProcess p;
  if (limit.isEmpty())
    p.start(QStringLiteral(WENDREL_CLI), args);
  else
    p.start(QStringLiteral("/bin/sh"),
            QStringList{"-c", limit + "; exec \"$0\" \"$@\"", QStringLiteral(WENDREL_CLI)} + args);
  CliResult r;
  if (!p.waitForFinished(timeoutMs)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}
