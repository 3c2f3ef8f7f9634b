#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using Info = CCommandLineInfo;

TEST(CommandLineTest, SwitchesFilesAndPrinterNames) {
  struct Case {
    QStringList arguments;
    Info::ShellCommand command;
    QString file, printer, driver, port;
    QStringList ignored;
  } cases[] = {
      {{}, Info::FileNew, {}, {}, {}, {}, {}},
      {{"chain.net"}, Info::FileOpen, "chain.net", {}, {}, {}, {}},
      // A leading "/" is an absolute path, never a switch.
      {{"/p"}, Info::FileOpen, "/p", {}, {}, {}, {}},
      {{"/home/u/a.net", "/home/u/b.net"}, Info::FileOpen, "/home/u/a.net", {}, {}, {}, {}},
      {{"-p", "a.net"}, Info::FilePrint, "a.net", {}, {}, {}, {}},
      {{"a.net", "-p"}, Info::FilePrint, "a.net", {}, {}, {}, {}},
      {{"-pt", "a.net", "Office", "drv", "lp0"},
       Info::FilePrintTo,
       "a.net",
       "Office",
       "drv",
       "lp0",
       {}},
      {{"-dde"}, Info::FileDDE, {}, {}, {}, {}, {}},
      {{"-Unregister"}, Info::AppUnregister, {}, {}, {}, {}, {}},
      {{"-unregserver"}, Info::AppUnregister, {}, {}, {}, {}, {}},
      // "p", "pt" and "dde" are compared with case.
      {{"-P", "a.net"}, Info::FileOpen, "a.net", {}, {}, {}, {"-P"}},
      {{"-DDE"}, Info::FileNew, {}, {}, {}, {}, {"-DDE"}},
      // After "--" everything is a file name.
      {{"--", "-p"}, Info::FileOpen, "-p", {}, {}, {}, {}},
      {{"-"}, Info::FileOpen, "-", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Info info = Info::Parse(c.arguments);
    EXPECT_EQ(info.m_shellCommand, c.command);
    EXPECT_EQ(info.m_fileName, c.file);
    EXPECT_EQ(info.m_printerName, c.printer);
    EXPECT_EQ(info.m_driverName, c.driver);
    EXPECT_EQ(info.m_portName, c.port);
    EXPECT_EQ(info.m_ignored, c.ignored);
  }
}

}  // namespace
