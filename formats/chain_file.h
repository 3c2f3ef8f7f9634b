#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "geometry.h"
#include "network.h"
#include "option_settings.h"

// A chain read from a file into fresh objects. It never belongs to an open
// document: the editor moves it into a new one only once reading succeeded.
struct ImportedChain {
  CNetwork network;
  // Reset values except what the file holds; the drawing area holds every
  // node. The variable map stays empty: a document keeps its own.
  COptionDlg settings;
  double zoom = 1.0;
  // The main window's rectangle: from a file that holds one, else one that
  // shows the drawing.
  CRect window;
  QStringList warnings;
};

// Where and why a file cannot be read: line and column (in characters) count
// from 1; 0 when the place is not known.
struct FormatError {
  int line = 0;
  int column = 0;
  QString message;
  // The extension of the companion file the place is in (PRISM's "lab");
  // empty for the file itself.
  QString companion;
  // The message behind its place, as the editor shows it.
  QString Text() const;
};

// How large a chain an import may make. A small file can ask for a huge
// chain (an edge statement of DOT between two lists of n nodes makes n²
// arcs; PRISM's first line names a count of states), and building it would
// take more memory and time than the file suggests. Beyond a limit the import
// stops with a message naming the limit; the command line can raise them.
struct ImportLimits {
  int64_t states = 1'000'000;
  int64_t arcs = 5'000'000;
};

struct ImportResult {
  std::optional<ImportedChain> chain;  // none: `error` says why
  FormatError error;
  bool Ok() const { return chain.has_value(); }
};

// What an export reads: a network and the settings saved with it, as the
// document holds them. Nothing of it is changed.
struct ChainToExport {
  const CNetwork& network;
  const COptionDlg& settings;
  double zoom = 1.0;
  CRect window = {};
};

// One file an export makes. The first has the name asked for; a companion
// (PRISM's labels) has the same name with its own extension.
struct ExportedFile {
  QString extension;  // empty for the file asked for
  QByteArray bytes;
};

struct ExportResult {
  std::vector<ExportedFile> files;
  QStringList warnings;
  QString error;  // not empty: refused, and `files` is empty
  bool Ok() const { return error.isEmpty(); }
};

// Reads the file beside the imported one that has the given extension
// instead of its own; none when there is no such file.
using SiblingReader = std::function<std::optional<QByteArray>(const QString& extension)>;
