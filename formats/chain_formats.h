#pragma once

#include <span>

#include <QString>
#include <QStringList>

#include "chain_file.h"
#include "network_file.h"

// One format of the table: its name on the command line, the extensions it
// is known by (the first is the one it writes), and how it reads and writes.
struct ChainFormat {
  const char* name;
  const char* extensions;  // separated by blanks
  const char* description;
  ImportResult (*read)(const QByteArray& bytes, const SiblingReader& sibling,
                       const ImportLimits& limits);
  ExportResult (*write)(const ChainToExport& chain);

  QStringList Extensions() const;
};

// edges, matrix, prism, dot, json.
std::span<const ChainFormat> ChainFormats();
// What the editor's import offers: the formats above, then the observed
// sequences (one a line), which are fitted into a chain by maximum
// likelihood and cannot be written (their `write` is null).
std::span<const ChainFormat> ImportFormats();
// An imported chain as the contents a new document takes
// (CWendrelDoc::NewFromContents); its network is moved out.
CDocumentContents TakeDocumentContents(ImportedChain& chain);

// Their names, as a list for messages: "edges, matrix, prism, dot, json".
QString ChainFormatNames();
// By name; null when there is none of that name.
const ChainFormat* FindChainFormat(const QString& name);
// The format that writes files with the extension of `path` (".csv" is the
// edge list); null when none does.
const ChainFormat* ChainFormatForPath(const QString& path);

// Reads the file at `path`. Without a format, the extension decides, and for
// ".csv" the contents tell the edge list from the matrix. A file that
// cannot be read gives the error without a place.
ImportResult ImportChainFile(const QString& path, const ChainFormat* format,
                             const ImportLimits& limits = {});

enum class ExportOutcome {
  Written,
  Refused,     // the format cannot hold this chain; nothing was written
  NotWritten,  // a file could not be written
};
// Writes every file of the export, each complete or not at all; the
// companions go beside `path`. Every file is written in full beside its
// place before any replaces what was there, so that a companion that cannot
// be written leaves the other files as they were. Unless written, `error`
// receives the message (naming a companion that failed) and `failedPath`
// the file it is about; the warnings come in any case.
ExportOutcome ExportChainFile(const QString& path, const ChainFormat& format,
                              const ChainToExport& chain, QStringList* warnings, QString* error,
                              QString* failedPath = nullptr);

// The readers and writers of the table, for callers that hold bytes.
ImportResult ReadEdgesCsv(const QByteArray& bytes, const SiblingReader& sibling = {},
                          const ImportLimits& limits = {});
ImportResult ReadMatrixCsv(const QByteArray& bytes, const SiblingReader& sibling = {},
                           const ImportLimits& limits = {});
// Tells an edge list from a matrix by the contents.
ImportResult ReadCsv(const QByteArray& bytes, const SiblingReader& sibling = {},
                     const ImportLimits& limits = {});
// `sibling` gives the ".lab" file, when there is one.
ImportResult ReadPrism(const QByteArray& bytes, const SiblingReader& sibling = {},
                       const ImportLimits& limits = {});
ImportResult ReadDot(const QByteArray& bytes, const SiblingReader& sibling = {},
                     const ImportLimits& limits = {});
ImportResult ReadJson(const QByteArray& bytes, const SiblingReader& sibling = {},
                      const ImportLimits& limits = {});
// Sequences one a line, fitted with the defaults of `wendrel-cli fit`.
ImportResult ReadSequencesAsChain(const QByteArray& bytes, const SiblingReader& sibling = {},
                                  const ImportLimits& limits = {});
ExportResult WriteEdgesCsv(const ChainToExport& chain);
ExportResult WriteMatrixCsv(const ChainToExport& chain);
ExportResult WritePrism(const ChainToExport& chain);
ExportResult WriteDot(const ChainToExport& chain);
ExportResult WriteJson(const ChainToExport& chain);
