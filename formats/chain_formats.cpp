#include "chain_formats.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

#include "text_scan.h"
#include "texts_doc.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

const ChainFormat kFormats[] = {
    {"edges", "csv", formats_text::kEdgesDescription, ReadEdgesCsv, WriteEdgesCsv},
    {"matrix", "csv", formats_text::kMatrixDescription, ReadMatrixCsv, WriteMatrixCsv},
    {"prism", "tra", formats_text::kPrismDescription, ReadPrism, WritePrism},
    {"dot", "dot gv", formats_text::kDotDescription, ReadDot, WriteDot},
    {"json", "json", formats_text::kJsonDescription, ReadJson, WriteJson},
};

const ChainFormat kImportFormats[] = {
    kFormats[0],
    kFormats[1],
    kFormats[2],
    kFormats[3],
    kFormats[4],
    {"sequences", "txt csv", formats_text::kSequencesDescription, ReadSequencesAsChain, nullptr},
};
static_assert(std::size(kImportFormats) == std::size(kFormats) + 1);

QString WithReason(const char* text, const QString& reason) {
  QString message = Text(text);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

// The whole file, or its error. Only regular files: a pipe or a device
// could block or never end.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    *error = Text(TEXT_DOC_NOT_FOUND);
    return std::nullopt;
  }
  if (!info.isFile()) {
    *error = Text(TEXT_DOC_NOT_A_FILE);
    return std::nullopt;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = WithReason(TEXT_DOC_CANNOT_OPEN, file.errorString());
    return std::nullopt;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    *error = WithReason(TEXT_DOC_READ_FAILED, file.errorString());
    return std::nullopt;
  }
  return bytes;
}

QString WithExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  const QString base =
      info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
  return base + QLatin1Char('.') + extension;
}

}  // namespace

QStringList ChainFormat::Extensions() const {
  return QString::fromLatin1(extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::span<const ChainFormat> ChainFormats() {
  return kFormats;
}

std::span<const ChainFormat> ImportFormats() {
  return kImportFormats;
}

CDocumentContents TakeDocumentContents(ImportedChain& chain) {
  CDocumentContents contents;
  contents.net = std::move(chain.network);
  contents.settings = std::move(chain.settings);
  contents.zoom = chain.zoom;
  contents.windowRect = chain.window;
  return contents;
}

QString ChainFormatNames() {
  QStringList names;
  for (const ChainFormat& f : kFormats) names << QString::fromLatin1(f.name);
  return names.join(QStringLiteral(", "));
}

const ChainFormat* FindChainFormat(const QString& name) {
  for (const ChainFormat& f : kFormats)
    if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

const ChainFormat* ChainFormatForPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  for (const ChainFormat& f : kFormats)
    if (f.Extensions().contains(suffix, Qt::CaseInsensitive)) return &f;
  return nullptr;
}

ImportResult ImportChainFile(const QString& path, const ChainFormat* format,
                             const ImportLimits& limits) {
  auto read = format ? format->read : nullptr;
  if (!read) {
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
      read = ReadCsv;
    } else if (const ChainFormat* byPath = ChainFormatForPath(path)) {
      read = byPath->read;
    }
  }
  ImportResult failed;
  if (!read) {
    failed.error.message = Text(TEXT_DOC_BAD_FORMAT);
    return failed;
  }
  const std::optional<QByteArray> bytes = ReadWholeFile(path, &failed.error.message);
  if (!bytes) return failed;
  const SiblingReader sibling = [&path](const QString& extension) -> std::optional<QByteArray> {
    const QString other = WithExtension(path, extension);
    if (!QFileInfo(other).isFile()) return std::nullopt;
    QString ignored;
    return ReadWholeFile(other, &ignored);
  };
  return read(*bytes, sibling, limits);
}

ExportOutcome ExportChainFile(const QString& path, const ChainFormat& format,
                              const ChainToExport& chain, QStringList* warnings, QString* error,
                              QString* failedPath) {
  ExportResult result = format.write(chain);
  if (warnings) *warnings = result.warnings;
  if (!result.Ok()) {
    *error = result.error;
    return ExportOutcome::Refused;
  }
  // Every file whole in a temporary file beside its place first; only then
  // does any replace what was there. Those not committed are removed.
  std::vector<std::unique_ptr<QSaveFile>> files;
  const auto fail = [&](const ExportedFile& file, const QString& target, const QString& reason) {
    QString message = WithReason(TEXT_DOC_CANNOT_SAVE, reason);
    if (!file.extension.isEmpty())
      message = Text(formats_text::kInCompanion).arg("." + file.extension, message);
    *error = message;
    if (failedPath) *failedPath = target;
    return ExportOutcome::NotWritten;
  };
  for (const ExportedFile& file : result.files) {
    const QString target = file.extension.isEmpty() ? path : WithExtension(path, file.extension);
    auto& saving = files.emplace_back(std::make_unique<QSaveFile>(target));
    // Unbuffered, so that a short write shows in the count.
    const bool written = saving->open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         saving->write(file.bytes) == file.bytes.size();
    if (!written) return fail(file, target, saving->errorString());
  }
  // The companions first: the file asked for is the last to change.
  for (size_t k = files.size(); k-- > 0;) {
    if (!files[k]->commit())
      return fail(result.files[k], files[k]->fileName(), files[k]->errorString());
  }
  return ExportOutcome::Written;
}
