/*
 * Prints the version, view, settings and counts of one network file as "key: value" lines. The
 * file is opened as a full document, and the values are then read from its settings, window
 * rectangle and network. Text settings pass through Escaped, so each key keeps to a single line
 * whatever the text holds. The output is gathered in one buffer and printed at the end.
 */
#include <cstdio>

#include <QCommandLineParser>

#include "commands.h"
#include "wendrel_doc.h"

namespace {

// One line per key: line breaks and other control characters are escaped.
QByteArray Escaped(const std::string& text) {
  QByteArray out;
  for (const char c : text) {
    switch (c) {
      // The backslash itself is doubled so that the result can be read back: a line break gives
      // \n, while a backslash followed by n gives \\n.
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and pass for control characters, which would break up UTF-8 text. The byte 0x01 becomes
        // \x01, and 0x7F becomes \x7F.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace

int RunInfo(const QStringList& args) {
  QCommandLineParser parser;
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "info", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return UsageError("info", "expects exactly one file");
  CWendrelDoc doc;
  if (!OpenDocument(doc, files[0])) return CLI_EXIT_FILE;
  const COptionDlg& s = doc.Settings();
  const CRect& r = doc.WindowRect();
  const CNetwork& net = doc.GetNetwork();
  QByteArray out;
  // Captures the buffer by reference, so each call appends to the same output and the order of the
  // calls is the order of the lines.
  const auto line = [&out](const char* key, const QByteArray& value) {
    out += QByteArray(key) + ": " + value + '\n';
  };
  line("version", QByteArray::number(doc.FileVersion()));
  line("zoom", FormatDouble(doc.GetZoom()));
  // The four numbers are left, top, right and bottom, not a width and height.
  line("window", QByteArray::number(r.left) + ' ' + QByteArray::number(r.top) + ' ' +
                     QByteArray::number(r.right) + ' ' + QByteArray::number(r.bottom));
  line("bitmap_path", Escaped(s.m_bitmapPath));
  line("height", QByteArray::number(s.m_height));
  line("width", QByteArray::number(s.m_width));
  line("variables", Escaped(s.m_variablesText));
  line("default_probability", Escaped(s.m_defaultProb));
  line("show_arc_info", QByteArray::number(s.m_showArcInfo));
  line("show_node_info", QByteArray::number(s.m_showNodeInfo));
  line("nodes", QByteArray::number(net.NodeCount()));
  line("states", QByteArray::number(net.CountStates()));
  line("arcs", QByteArray::number(net.ArcCount()));
  Print(out);
  return CLI_EXIT_OK;
}
