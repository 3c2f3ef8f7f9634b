// Reading and writing ".net" files.
#include <algorithm>
#include <climits>
#include <new>

#include "archive.h"
#include "file_access.h"
#include "net_records.h"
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
    ReadNetwork(ar, GetNetwork());
    Recalculate();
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
  try {
    QByteArray bytes;
    // A file that cannot be read leaves the open document untouched: nothing
    // of it has been replaced yet, and the user's unsaved work must survive a
    // mistyped name or a recent file that has gone.
    if (!ReadWholeFile(path, &bytes, &message)) {
      if (error) *error = message;
      return false;
    }
    // The file is read into a document of its own, so that running out of
    // memory half-way leaves the open one as it was.
    CWendrelDoc read;
    if (!read.ReadContents(bytes)) {
      // A file that is no network starts afresh, as it always has.
      OnNewDocument();
      if (error) *error = QString::fromUtf8(TEXT_DOC_BAD_FORMAT);
      return false;
    }
    TakeContents(read);
  } catch (const std::bad_alloc&) {
    if (error) *error = QString::fromUtf8(TEXT_DOC_OUT_OF_MEMORY);
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  if (m_host) {
    const CRect& r = m_windowRect;
    m_host->ResizeMainWindow(ClampToInt(int64_t{r.right} - r.left),
                             ClampToInt(int64_t{r.bottom} - r.top));
    m_host->InitialUpdateFrame();
  }
  return true;
}

void CWendrelDoc::TakeContents(CWendrelDoc& read) {
  // The list nodes change hands, so m_current stays valid.
  m_history.swap(read.m_history);
  m_current = read.m_current;
  read.ResetHistory();
  m_selNodes.clear();
  m_selArcs.clear();
  // The variable map is neither reset nor read with a file.
  VariableMap variables = std::move(m_settings.m_variables);
  m_settings = std::move(read.m_settings);
  m_settings.m_variables = std::move(variables);
  m_zoom = read.m_zoom;
  m_windowRect = read.m_windowRect;
  m_fileVersion = read.m_fileVersion;
}

bool CWendrelDoc::OnSaveDocument(const QString& path, QString* error) {
  QByteArray bytes;
  try {
    bytes = SaveToBuffer();
  } catch (const std::bad_alloc&) {
    if (error) *error = WithReason(TEXT_DOC_CANNOT_SAVE, QString::fromUtf8(TEXT_DOC_OUT_OF_MEMORY));
    return false;
  }
  QString reason;
  if (!WriteWholeFile(path, bytes, &reason)) {
    if (error) *error = WithReason(TEXT_DOC_CANNOT_SAVE, reason);
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}
