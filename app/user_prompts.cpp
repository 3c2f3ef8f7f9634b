/*
 * Puts questions, messages and file choices to the user through modal Qt dialogs, and turns the
 * outcome into plain values: an Answer, a path, or an empty string for no choice. The message
 * methods share one helper, which writes to the error stream when the Qt platform has no display;
 * the question and the file dialogs open regardless of that. Open and Save share a second helper
 * with fixed filters, while GetFileName takes its filters from the caller. Nothing is kept between
 * calls.
 */
#include "user_prompts.h"

#include <cstdio>

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "texts_app.h"
#include "ui_text.h"

namespace {

QString FileFilters() {
  // Qt splits a single filter string at ";;", so each part becomes its own entry in the dialog's
  // list.
  return Text(app_text::kFileFilter) + QStringLiteral(";;") +
         Text(app_text::kAllFilesFilter);
}

void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  // Without a display nobody could close the box: it would wait for ever.
  if (!CDialogPrompts().CanReachUser()) {
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the whole call.
    std::fprintf(stderr, "wendrel: %s\n", text.toLocal8Bit().constData());
    return;
  }
  QMessageBox box(icon, Text(app_text::kAppName), text, QMessageBox::Ok, parent);
  box.exec();
}

QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& caption,
                      const QString& start) {
  QFileDialog dialog(parent, caption, start, FileFilters());
  dialog.setAcceptMode(mode);
  // ExistingFile refuses a name that is not there; saving needs AnyFile, since the file may be
  // new.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromUtf8(app_text::kDefaultSuffix));
  // A path that does not exist yet is no directory either, so a suggested new name is filled in; a
  // directory only sets where the dialog starts.
  if (mode == QFileDialog::AcceptSave && !QFileInfo(start).isDir()) dialog.selectFile(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// The extension a filter's first pattern gives ("csv" of "Name (*.csv *.txt)"),
// or empty.
QString FirstExtension(const QString& filter) {
  const qsizetype star = filter.indexOf(QStringLiteral("*."));
  if (star < 0) return {};
  qsizetype end = star + 2;
  while (end < filter.size() && filter[end].isLetterOrNumber()) ++end;
  // For "Name (*.csv *.txt)" star is 6 and end stops at the space at 11, so three characters from
  // 8 give "csv"; "*.*" gives an empty string.
  return filter.mid(star + 2, end - star - 2);
}

}  // namespace

IUserPrompts::Answer CDialogPrompts::AskYesNoCancel(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, Text(app_text::kAppName), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Yes);
  box.button(QMessageBox::Yes)->setText(Text(app_text::kYes));
  box.button(QMessageBox::No)->setText(Text(app_text::kNo));
  box.button(QMessageBox::Cancel)->setText(Text(app_text::kCancel));
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    // Escape and closing the box land here too, so leaving without a choice counts as Cancel.
    default:
      return Answer::Cancel;
  }
}

void CDialogPrompts::ShowError(QWidget* parent, const QString& text) {
  ShowMessage(parent, QMessageBox::Warning, text);
}

void CDialogPrompts::ShowInformation(QWidget* parent, const QString& text) {
  ShowMessage(parent, QMessageBox::Information, text);
}

void CDialogPrompts::ShowWarning(QWidget* parent, const QString& text) {
  ShowMessage(parent, QMessageBox::Warning, text);
}

QString CDialogPrompts::GetFileName(QWidget* parent, bool save, const QString& caption,
                                    const QString& start, const QStringList& filters,
                                    QString* filter) {
  QFileDialog dialog(parent, caption, start);
  dialog.setNameFilters(filters);
  if (filter && !filter->isEmpty()) dialog.selectNameFilter(*filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) {
    // A name typed without an extension gets the chosen filter's, before
    // the dialog asks whether to replace a file of that name.
    dialog.setDefaultSuffix(FirstExtension(dialog.selectedNameFilter()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& chosen) { dialog.setDefaultSuffix(FirstExtension(chosen)); });
    if (!QFileInfo(start).isDir()) dialog.selectFile(start);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Written only after acceptance: a cancelled dialog leaves the caller's filter as it was.
  if (filter) *filter = dialog.selectedNameFilter();
  return dialog.selectedFiles().constFirst();
}

QString CDialogPrompts::GetOpenFileName(QWidget* parent, const QString& directory) {
  return RunFileDialog(parent, QFileDialog::AcceptOpen, Text(app_text::kOpenCaption),
                       directory);
}

QString CDialogPrompts::GetSaveFileName(QWidget* parent, const QString& suggestion) {
  return RunFileDialog(parent, QFileDialog::AcceptSave, Text(app_text::kSaveAsCaption),
                       suggestion);
}

int CDialogPrompts::RunDialog(QDialog& dialog) {
  return dialog.exec();
}

bool CDialogPrompts::CanReachUser() const {
  const QString platform = QGuiApplication::platformName();
  // Decided by platform name alone: any platform but these two counts as having a user.
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
