// Import and export of chains in the formats of other tools.
#include <cmath>
#include <memory>
#include <new>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include "background_job.h"
#include "chain_formats.h"
#include "main_frame.h"
#include "network_file.h"
#include "texts_app.h"
#include "texts_doc.h"
#include "ui_text.h"
#include "wendrel_app.h"

namespace {

const ChainFormat* FormatOfFilter(const QString& filter,
                                  std::span<const ChainFormat> formats = ChainFormats()) {
  for (const ChainFormat& f : formats)
    if (filter == Text(f.description)) return &f;
  return nullptr;
}

bool Accepts(const ChainFormat& format, const QString& suffix) {
  return format.Extensions().contains(suffix, Qt::CaseInsensitive);
}

// The format to read `path` with: the chosen filter's, unless the file has
// the extension of another format; null when the extension (and for ".csv"
// the contents) is to decide.
const ChainFormat* ImportFormat(const QString& path, const QString& filter) {
  const ChainFormat* chosen = FormatOfFilter(filter, ImportFormats());
  if (!chosen) return nullptr;
  if (Accepts(*chosen, QFileInfo(path).suffix()) || !ChainFormatForPath(path)) return chosen;
  return nullptr;
}

// The format to write `path` in: the chosen filter's, unless the name was
// typed with the extension of another format. A name without an extension
// gets the filter's.
const ChainFormat* ExportFormat(QString& path, const QString& filter) {
  const ChainFormat* chosen = FormatOfFilter(filter);
  const QString suffix = QFileInfo(path).suffix();
  if (chosen && Accepts(*chosen, suffix)) return chosen;
  if (const ChainFormat* byName = ChainFormatForPath(path)) return byName;
  if (chosen && suffix.isEmpty()) path += QLatin1Char('.') + chosen->Extensions().front();
  return chosen;
}

QStringList ImportFilters() {
  QStringList patterns, filters;
  for (const ChainFormat& f : ChainFormats()) {
    filters << Text(f.description);
    for (const QString& extension : f.Extensions())
      if (!patterns.contains(QStringLiteral("*.") + extension))
        patterns << QStringLiteral("*.") + extension;
  }
  filters.prepend(Text(app_text::kAllChainFormats).arg(patterns.join(QLatin1Char(' '))));
  // Observed sequences are data to fit, not a chain: offered on their own,
  // after the chain formats.
  for (const ChainFormat& f : ImportFormats().subspan(ChainFormats().size()))
    filters << Text(f.description);
  filters << Text(app_text::kAllFilesFilter);
  return filters;
}

QStringList ExportFilters() {
  QStringList filters;
  for (const ChainFormat& f : ChainFormats()) filters << Text(f.description);
  return filters;
}

}  // namespace

ImportResult CWendrelApp::ReadChainFile(const QString& path, const ChainFormat* format) {
  const auto read = [path, format]() {
    try {
      return ImportChainFile(path, format);
    } catch (const std::bad_alloc&) {
      ImportResult failed;
      failed.error.message = Text(TEXT_DOC_OUT_OF_MEMORY);
      return failed;
    }
  };
  if (!m_frame) return read();
  // A large chain takes a moment to read and lay out: a background job, while
  // the window repaints (an event loop that takes no input) and, after a
  // moment, shows that it is busy.
  auto result = std::make_shared<ImportResult>();
  CBackgroundJob job;
  QEventLoop loop;
  QObject::connect(&job, &CBackgroundJob::ended, &loop, &QEventLoop::quit);
  QTimer busy;
  busy.setSingleShot(true);
  QObject::connect(&busy, &QTimer::timeout, &loop,
                   [this] { m_frame->ShowReadProgress(std::nan("")); });
  busy.start(200);
  job.Start([result, read](CJobControl&) {
    *result = read();
    return std::function<void()>([] {});
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  m_frame->ShowReadProgress(-1);
  return std::move(*result);
}

void CWendrelApp::OnFileImport() {
  if (!SaveModified()) return;
  const QString directory = m_doc.GetPathName().isEmpty()
                                ? QDir::currentPath()
                                : QFileInfo(m_doc.GetPathName()).absolutePath();
  const QStringList filters = ImportFilters();
  QString filter = filters.contains(m_importFilter) ? m_importFilter : filters.front();
  const QString path = m_prompts->GetFileName(DialogParent(), false, Text(app_text::kImportCaption),
                                              directory, filters, &filter);
  if (path.isEmpty()) return;
  m_importFilter = filter;

  ImportResult read = ReadChainFile(path, ImportFormat(path, filter));
  if (!read.Ok()) {
    // Nothing was taken: the open document stays as it was.
    m_prompts->ShowError(
        DialogParent(),
        Text(app_text::kImportFailed).arg(QFileInfo(path).fileName(), read.error.Text()));
    return;
  }
  CDocumentContents contents = TakeDocumentContents(*read.chain);
  // The window stays as the user has it, whatever the file says or the
  // drawing's size would suggest: only the drawing area, which the chain
  // brought along, changes. An empty rectangle leaves the window alone.
  contents.windowRect = CRect();
  m_doc.NewFromContents(contents);
  if (!read.chain->warnings.isEmpty())
    m_prompts->ShowWarning(DialogParent(), read.chain->warnings.join(QLatin1Char('\n')));
}

void CWendrelApp::OnFileExport() {
  const QStringList filters = ExportFilters();
  QString filter = filters.contains(m_exportFilter) ? m_exportFilter : filters.front();
  const QString base = QFileInfo(m_doc.GetTitle()).completeBaseName();
  const QDir directory = m_doc.GetPathName().isEmpty()
                             ? QDir::current()
                             : QFileInfo(m_doc.GetPathName()).absoluteDir();
  const QString suggestion =
      directory.filePath(base + QLatin1Char('.') + FormatOfFilter(filter)->Extensions().front());
  QString path = m_prompts->GetFileName(DialogParent(), true, Text(app_text::kExportCaption),
                                        suggestion, filters, &filter);
  if (path.isEmpty()) return;
  m_exportFilter = filter;
  const ChainFormat* format = ExportFormat(path, filter);
  if (!format) {
    m_prompts->ShowError(DialogParent(), Text(TEXT_DOC_BAD_FORMAT));
    return;
  }

  // The rectangle a save would write: the window's as it is now.
  const CRect window = m_frame ? m_frame->GetMainWindowRect() : m_doc.WindowRect();
  const ChainToExport chain{m_doc.GetNetwork(), m_doc.Settings(), m_doc.GetZoom(), window};
  QStringList warnings;
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ExportOutcome outcome;
  try {
    outcome = ExportChainFile(path, *format, chain, &warnings, &error);
  } catch (const std::bad_alloc&) {
    outcome = ExportOutcome::NotWritten;
    error = Text(TEXT_DOC_CANNOT_SAVE) + QStringLiteral(" (%1)").arg(Text(TEXT_DOC_OUT_OF_MEMORY));
  }
  QApplication::restoreOverrideCursor();
  if (outcome != ExportOutcome::Written) {
    m_prompts->ShowError(DialogParent(), error);
    return;
  }
  if (!warnings.isEmpty()) m_prompts->ShowWarning(DialogParent(), warnings.join(QLatin1Char('\n')));
}
