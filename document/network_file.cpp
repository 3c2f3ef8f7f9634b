#include "network_file.h"

#include "archive.h"
#include "file_access.h"
#include "net_records.h"
#include "texts_doc.h"
#include "ui_text.h"

void ReadDocumentContents(CArchive& ar, CDocumentContents& read, std::atomic<size_t>* progress) {
  CRect& r = read.windowRect;
  ar >> read.version >> read.zoom;
  ar >> r.left >> r.top >> r.right >> r.bottom;
  read.settings.Serialize(ar);
  ReadNetwork(ar, read.net, progress);
}

void WriteDocumentHead(CArchive& ar, double zoom, const CRect& window, COptionDlg& settings) {
  ar << static_cast<int32_t>(WENDREL_VERSION) << zoom;
  ar << window.left << window.top << window.right << window.bottom;
  settings.Serialize(ar);
}

void ReadDocumentContents(const QByteArray& bytes, CDocumentContents& read,
                          std::atomic<size_t>* progress) {
  if (bytes.isEmpty()) return;  // an empty file is an empty document
  CArchive ar(bytes);
  ReadDocumentContents(ar, read, progress);
}

bool ReadDocumentFile(const QString& path, CDocumentContents& read, QString* error) {
  QByteArray bytes;
  QString message;
  if (!ReadWholeFile(path, &bytes, &message)) {
    if (error) *error = message;
    return false;
  }
  try {
    ReadDocumentContents(bytes, read);
  } catch (const CArchiveException&) {
    if (error) *error = Text(TEXT_DOC_BAD_FORMAT);
    return false;
  }
  return true;
}

bool ReadNetworkFile(const QString& path, CNetwork& net, COptionDlg& settings, QString* error) {
  CDocumentContents read;
  if (!ReadDocumentFile(path, read, error)) return false;
  net = std::move(read.net);
  settings = std::move(read.settings);
  return true;
}
