// Reading and writing ".net" files.
#include <algorithm>
#include <climits>

#include <QSaveFile>

#include "archive.h"
#include "net_records.h"
#include "network_file.h"
#include "texts_doc.h"
#include "wendrel_doc.h"

namespace {

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

QString WithReason(const char* text, const QString& reason) {
  QString message = QString::fromUtf8(text);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

}  // namespace

void CWendrelDoc::Serialize(CArchive& ar) {
  CRect& r = m_windowRect;
  if (ar.IsStoring()) {
    if (m_host) r = m_host->GetMainWindowRect();
    ar << static_cast<int32_t>(WENDREL_VERSION) << m_zoom;
    ar << r.left << r.top << r.right << r.bottom;
    m_settings.Serialize(ar);
    WriteNetwork(ar, GetNetwork());
  } else {
    ar >> m_fileVersion >> m_zoom;
    ar >> r.left >> r.top >> r.right >> r.bottom;
    if (m_host)
      m_host->ResizeMainWindow(ClampToInt(int64_t{r.right} - r.left),
                               ClampToInt(int64_t{r.bottom} - r.top));
    m_settings.Serialize(ar);
    ReadNetwork(ar, m_net);
    m_journal.TouchCurrentState();
    StartComputation();
  }
}

bool CWendrelDoc::ReadContents(const QByteArray& bytes) {
  DeleteContents();
  if (bytes.isEmpty()) return true;  // an empty file is an empty document
  try {
    CArchive ar(bytes);
    Serialize(ar);
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

bool CWendrelDoc::LoadFromBuffer(const QByteArray& bytes, QString* error) {
  if (ReadContents(bytes)) return true;
  DeleteContents();
  if (error) *error = QString::fromUtf8(TEXT_DOC_BAD_FORMAT);
  return false;
}

QByteArray CWendrelDoc::SaveToBuffer() {
  CArchive ar;
  Serialize(ar);
  return ar.Buffer();
}

bool CWendrelDoc::OnOpenDocument(const QString& path, QString* error) {
  QString message;
  QByteArray bytes;
  // A file that cannot be read leaves the open document untouched: nothing
  // of it has been replaced yet, and the user's unsaved work must survive a
  // mistyped name or a recent file that has gone.
  if (!ReadWholeFile(path, &bytes, &message)) {
    if (error) *error = message;
    return false;
  }
  if (ReadContents(bytes)) {
    SetPathName(path);
    SetModifiedFlag(false);
    // The view's initial update, now with the size, zoom and picture read.
    emit documentReset();
    return true;
  }
  // Reading has already replaced the contents: start afresh.
  OnNewDocument();
  if (error) *error = QString::fromUtf8(TEXT_DOC_BAD_FORMAT);
  return false;
}

bool CWendrelDoc::OnSaveDocument(const QString& path, QString* error) {
  const QByteArray bytes = SaveToBuffer();
  QSaveFile file(path);
  // Unbuffered, so that a write cut short by a full disk shows in the count:
  // a short flush inside commit() would go unreported and replace the file.
  const bool written =
      file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size();
  if (!written || !file.commit()) {
    // Without a commit the temporary file goes and the target stays as it was.
    if (error) *error = WithReason(TEXT_DOC_CANNOT_SAVE, file.errorString());
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}
