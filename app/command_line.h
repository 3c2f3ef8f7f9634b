#pragma once

#include <QString>
#include <QStringList>

// What the command line asks the program to do at start.
struct CCommandLineInfo {
  enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister };

  ShellCommand m_shellCommand = FileNew;
  QString m_fileName;
  QString m_printerName;
  QString m_driverName;
  QString m_portName;
  QString m_pdfFile;         // "-pdf FILE": print to this PDF file instead of a printer
  bool m_pdfSwitch = false;  // "-pdf" was given, with or without its file
  QStringList m_ignored;     // switches the program does not know

  // Switches start with "-" ("--" ends them); a leading "/" is a path, never
  // a switch. "p", "pt" and "dde" are compared with case, "Unregister" and
  // "Unregserver" without. The first other argument is the file; after "pt"
  // the next three are the printer, driver and port. "-pdf" takes the next
  // argument as its file.
  static CCommandLineInfo Parse(const QStringList& arguments);
};
