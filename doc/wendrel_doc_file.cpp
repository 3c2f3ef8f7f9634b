// Reading and writing ".net" files: not written yet; the file-format work
// replaces these with the archive reader and writer.
#include "wendrel_doc.h"

bool CWendrelDoc::OnOpenDocument(const QString&, QString* error) {
  if (error) *error = QStringLiteral("ﾌｧｲﾙを開けません。");
  OnNewDocument();
  return false;
}

bool CWendrelDoc::OnSaveDocument(const QString&, QString* error) {
  if (error) *error = QStringLiteral("ﾌｧｲﾙに保存できません。");
  return false;
}
