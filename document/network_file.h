#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "file_version.h"
#include "geometry.h"
#include "network.h"
#include "option_settings.h"

class CArchive;

// What a ".net" file holds, read apart from any document.
struct CDocumentContents {
  CNetwork net;
  COptionDlg settings;
  double zoom = 1.0;
  CRect windowRect;
  int32_t version = WENDREL_VERSION;
};

// Reads the contents of a ".net" file from `ar` (on any thread). Throws
// CArchiveException for what is no network, std::bad_alloc when memory runs
// out. `progress`, if given, follows the bytes read now and then.
void ReadDocumentContents(CArchive& ar, CDocumentContents& read,
                          std::atomic<size_t>* progress = nullptr);
// The same from the file's bytes; empty bytes are an empty document.
void ReadDocumentContents(const QByteArray& bytes, CDocumentContents& read,
                          std::atomic<size_t>* progress = nullptr);

// What a ".net" file holds before the network: the version, the zoom, the
// window's rectangle and the settings. Every writer of the file starts with
// it (a save, a recovery copy), so that they cannot drift apart.
void WriteDocumentHead(CArchive& ar, double zoom, const CRect& window, COptionDlg& settings);

// Reads a whole ".net" file without a document and without computing
// anything. False: `error` receives the message to show.
bool ReadDocumentFile(const QString& path, CDocumentContents& read, QString* error);

// Reads a ".net" file into `net` and `settings` only: no document, no
// history and no propagation, for tools that compute something else from the
// network. The probabilities of the nodes stay as a new node has them.
// False: `error` receives the message to show, and `net` and `settings` are
// unspecified.
bool ReadNetworkFile(const QString& path, CNetwork& net, COptionDlg& settings, QString* error);
