#include "command_line.h"

CCommandLineInfo CCommandLineInfo::Parse(const QStringList& arguments) {
  CCommandLineInfo info;
  bool switchesEnded = false;
  bool pdfFileNext = false;
  for (const QString& argument : arguments) {
    if (pdfFileNext) {
      info.m_pdfFile = argument;
      pdfFileNext = false;
      continue;
    }
    if (!switchesEnded && argument == QLatin1String("--")) {
      switchesEnded = true;
      continue;
    }
    if (!switchesEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
      const QString name = argument.mid(1);
      if (name == QLatin1String("p"))
        info.m_shellCommand = FilePrint;
      else if (name == QLatin1String("pt"))
        info.m_shellCommand = FilePrintTo;
      else if (name == QLatin1String("pdf"))
        pdfFileNext = info.m_pdfSwitch = true;
      else if (name == QLatin1String("dde"))
        info.m_shellCommand = FileDDE;
      else if (name.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0)
        info.m_shellCommand = AppUnregister;
      else
        info.m_ignored.append(argument);
      continue;
    }
    if (info.m_fileName.isEmpty()) {
      info.m_fileName = argument;
      if (info.m_shellCommand == FileNew) info.m_shellCommand = FileOpen;
    } else if (info.m_shellCommand == FilePrintTo) {
      if (info.m_printerName.isEmpty())
        info.m_printerName = argument;
      else if (info.m_driverName.isEmpty())
        info.m_driverName = argument;
      else if (info.m_portName.isEmpty())
        info.m_portName = argument;
    }
  }
  return info;
}
