#include "network_file.h"

#include <QFile>
#include <QFileInfo>

#include "archive.h"
#include "net_records.h"
#include "network.h"
#include "option_settings.h"
#include "texts_doc.h"

namespace {

QString WithReason(const char* text, const QString& reason) {
  QString message = QString::fromUtf8(text);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

}  // namespace

bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    *error = QString::fromUtf8(TEXT_DOC_NOT_FOUND);
    return false;
  }
  // A pipe or a device would never end, or block.
  if (!info.isFile()) {
    *error = QString::fromUtf8(TEXT_DOC_NOT_A_FILE);
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = WithReason(TEXT_DOC_CANNOT_OPEN, file.errorString());
    return false;
  }
  *bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    *error = WithReason(TEXT_DOC_READ_FAILED, file.errorString());
    return false;
  }
  return true;
}

bool ReadNetworkFile(const QString& path, CNetwork& net, COptionDlg& settings, QString* error) {
  QByteArray bytes;
  QString message;
  if (!ReadWholeFile(path, &bytes, &message)) {
    if (error) *error = message;
    return false;
  }
  net.Clear();
  settings.Reset();
  if (bytes.isEmpty()) return true;  // an empty file is an empty document
  try {
    // The layout CWendrelDoc::Serialize reads: version, zoom, the window's
    // rectangle, the settings, the network.
    CArchive ar(std::move(bytes));
    int32_t version, left, top, right, bottom;
    double zoom;
    ar >> version >> zoom >> left >> top >> right >> bottom;
    settings.Serialize(ar);
    ReadNetwork(ar, net);
    return true;
  } catch (const CArchiveException&) {
    if (error) *error = QString::fromUtf8(TEXT_DOC_BAD_FORMAT);
    return false;
  }
}
