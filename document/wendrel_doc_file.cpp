// Reading and writing ".net" files.
#include <algorithm>
#include <climits>
#include <new>

#include <QEventLoop>

#include "archive.h"
#include "file_access.h"
#include "net_records.h"
#include "background_job.h"
#include "network_file.h"
#include "propagation_runner.h"
#include "texts_doc.h"
#include "ui_text.h"
#include "wendrel_doc.h"

namespace {

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

QString WithReason(const char* text, const QString& reason) {
  QString message = Text(text);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

}  // namespace

void CWendrelDoc::TakeContents(CDocumentContents& read) {
  m_runner->Cancel();
  m_journal.Reset();
  m_selNodes.clear();
  m_selArcs.clear();
  m_net = std::move(read.net);
  // The variable map is neither reset nor read with a file.
  VariableMap variables = std::move(m_settings.m_variables);
  m_settings = std::move(read.settings);
  m_settings.m_variables = std::move(variables);
  m_zoom = read.zoom;
  m_windowRect = read.windowRect;
  m_fileVersion = read.version;
}

void CWendrelDoc::ResizeHostWindow() {
  if (!m_host) return;
  const CRect& r = m_windowRect;
  m_host->ResizeMainWindow(ClampToInt(int64_t{r.right} - r.left),
                           ClampToInt(int64_t{r.bottom} - r.top));
}

void CWendrelDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CRect& r = m_windowRect;
    if (m_host) r = m_host->GetMainWindowRect();
    WriteDocumentHead(ar, m_zoom, r, m_settings);
    WriteNetwork(ar, m_net);
    return;
  }
  CDocumentContents read;
  ReadDocumentContents(ar, read, nullptr);
  TakeContents(read);
  ResizeHostWindow();
  m_journal.TouchCurrentState();
  StartComputation();
}

bool CWendrelDoc::ReadContents(const QByteArray& bytes) {
  DeleteContents();
  try {
    CDocumentContents read;
    ReadDocumentContents(bytes, read, nullptr);
    TakeContents(read);
  } catch (const CArchiveException&) {
    return false;
  }
  ResizeHostWindow();
  m_journal.TouchCurrentState();
  StartComputation();
  EmitContentsChanged();
  return true;
}

bool CWendrelDoc::LoadFromBuffer(const QByteArray& bytes, QString* error) {
  if (ReadContents(bytes)) return true;
  DeleteContents();
  if (error) *error = Text(TEXT_DOC_BAD_FORMAT);
  return false;
}

QByteArray CWendrelDoc::SaveToBuffer() {
  CArchive ar;
  Serialize(ar);
  return ar.Buffer();
}

namespace {

enum class Outcome { Read, Unreadable, NoNetwork, OutOfMemory };

// A file read apart from the open document, by whichever thread reads it.
struct FileRead {
  QString path;
  Outcome outcome = Outcome::Unreadable;
  QString message;
  std::unique_ptr<CDocumentContents> contents = std::make_unique<CDocumentContents>();
  std::atomic<size_t> bytesRead{0};
  std::atomic<size_t> bytesInAll{0};

  void Run() {
    try {
      QByteArray bytes;
      if (!ReadWholeFile(path, &bytes, &message)) {
        outcome = Outcome::Unreadable;
        return;
      }
      bytesInAll.store(static_cast<size_t>(bytes.size()));
      ReadDocumentContents(bytes, *contents, &bytesRead);
      outcome = Outcome::Read;
    } catch (const CArchiveException&) {
      outcome = Outcome::NoNetwork;
    } catch (const std::bad_alloc&) {
      outcome = Outcome::OutOfMemory;
    }
  }

  double Fraction() const {
    const size_t all = bytesInAll.load();
    return all ? std::min(1.0, static_cast<double>(bytesRead.load()) / static_cast<double>(all))
               : 0.0;
  }
};

}  // namespace

bool CWendrelDoc::OnOpenDocument(const QString& path, QString* error,
                                 const std::function<void(double)>& tick) {
  // The file is read into contents of their own, so that a file that cannot
  // be read, or memory that runs out half-way, leaves the open document and
  // the user's unsaved work as they were.
  auto file = std::make_shared<FileRead>();
  file->path = path;
  if (!tick) {
    file->Run();
  } else {
    // A background job; the window repaints meanwhile (an event loop of its
    // own that takes no input) and shows how far the reading is.
    CBackgroundJob job;
    QEventLoop loop;
    QObject::connect(&job, &CBackgroundJob::progressTick, &loop,
                     [&tick, file] { tick(file->Fraction()); });
    QObject::connect(&job, &CBackgroundJob::ended, &loop, &QEventLoop::quit);
    job.Start([file](CJobControl&) {
      file->Run();
      return std::function<void()>([] {});
    });
    tick(0.0);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  const Outcome outcome = file->outcome;
  const QString message = file->message;
  std::unique_ptr<CDocumentContents> read = std::move(file->contents);
  file.reset();
  switch (outcome) {
    case Outcome::Read:
      break;
    case Outcome::Unreadable:
      if (error) *error = message;
      return false;
    case Outcome::NoNetwork:
      // A file that is no network starts afresh, as it always has.
      read.reset();
      OnNewDocument();
      if (error) *error = Text(TEXT_DOC_BAD_FORMAT);
      return false;
    case Outcome::OutOfMemory:
      if (error) *error = Text(TEXT_DOC_OUT_OF_MEMORY);
      return false;
  }
  TakeContents(*read);
  read.reset();
  SetPathName(path);
  SetModifiedFlag(false);
  ShowNewContents();
  return true;
}

void CWendrelDoc::NewFromContents(CDocumentContents& contents) {
  DeleteContents();
  TakeContents(contents);
  SetPathName(QString());
  SetModifiedFlag(true);
  ShowNewContents();
}

void CWendrelDoc::ShowNewContents() {
  ResizeHostWindow();
  // The drawing shows at once; the results follow.
  m_journal.TouchCurrentState();
  StartComputation();
  // The view's initial update, with the size, zoom and picture read.
  emit documentReset();
  EmitContentsChanged();
  emit settingsChanged();
  emit zoomChanged();
}

bool CWendrelDoc::OnSaveDocument(const QString& path, QString* error) {
  QByteArray bytes;
  try {
    bytes = SaveToBuffer();
  } catch (const std::bad_alloc&) {
    if (error) *error = WithReason(TEXT_DOC_CANNOT_SAVE, Text(TEXT_DOC_OUT_OF_MEMORY));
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
