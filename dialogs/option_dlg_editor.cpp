/*
 * Edits the program's option settings: display flags, iteration count, default probability,
 * document size, variables and background picture. showEvent() fills the fields from m_settings
 * through UpdateData(false). On OK, accept() stores them with UpdateData(true), has the settings
 * parse the variables, checks a changed picture path and only then closes. The browse button
 * checks its picture at once and records it in m_shownPath, which spares accept() a second check.
 * The file dialog and the source of the fitted size can both be replaced by functions.
 */
#include "option_dlg_editor.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "dialog_units.h"
#include "field_exchange.h"
#include "file_access.h"
#include "message_box.h"
#include "option_settings.h"
#include "ui_text.h"
#include "texts_dialogs.h"

namespace {


QLineEdit* NewEdit(QWidget* parent, const QRect& rect, Qt::Alignment alignment) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(rect);
  edit->setAlignment(alignment | Qt::AlignVCenter);
  return edit;
}

QLabel* NewLabel(QWidget* parent, const char* text, const QRect& rect, QWidget* buddy) {
  auto* label = new QLabel(Text(text), parent);
  label->setGeometry(rect);
  if (buddy) label->setBuddy(buddy);
  return label;
}

// The stored variables text keeps the line ends that the file format has
// always had; the field works with plain newlines.
QString VariablesForField(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

std::string VariablesFromField(QString text) {
  // The editor's toPlainText() separates lines with a bare newline, so each one gains exactly one
  // carriage return. Text that already had "\r\n" would end up with two.
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text.toStdString();
}

void FailField(QWidget* dialog, QLineEdit* field, const QString& message) {
  // The focus moves after the warning has returned, and the whole entry is selected so that typing
  // replaces it.
  ShowDialogWarning(dialog, message);
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

// The client area of a top-level window as the platform counts it: without
// a menu bar, which Qt places inside the window.
QSize ClientSize(const QWidget* window) {
  QSize size = window->size();
  if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
    const QWidget* menu = main->menuWidget();
    // isHidden() stays false for a menu bar that is invisible merely because its window is, so its
    // height is still taken off then.
    if (menu && !menu->isHidden()) size.rheight() -= menu->height();
  }
  return size;
}

}  // namespace

COptionDlgEditor::COptionDlgEditor(COptionDlg& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  const CDialogUnits du(DialogFont());
  du.SetUp(this, 179, 209);
  setWindowTitle(Text(texts::kOptionsCaption));

  // Widgets are created in tab order; labels are made after their field so
  // that their mnemonic can name it as buddy.
  m_showNodeInfoCheck = new QCheckBox(Text(texts::kShowNodeInfo), this);
  m_showNodeInfoCheck->setGeometry(du.Rect(10, 9, 75, 10));
  m_showArcInfoCheck = new QCheckBox(Text(texts::kShowArcInfo), this);
  m_showArcInfoCheck->setGeometry(du.Rect(10, 26, 78, 10));

  m_iterationsEdit = NewEdit(this, du.Rect(56, 44, 29, 14), Qt::AlignRight);
  // Lets the user type digits only, but also accepts an empty field. Emptiness and range are
  // therefore tested in UpdateData().
  m_iterationsEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  NewLabel(this, texts::kIterations, du.Rect(10, 46, 40, 8), m_iterationsEdit);

  auto* defaults = new QGroupBox(Text(texts::kDefaultGroup), this);
  defaults->setGeometry(du.Rect(7, 61, 101, 33));
  // The box is a sibling of the fields inside its frame, not their parent, so their places are
  // given in dialog coordinates. Lowering it keeps it from covering them.
  defaults->lower();
  m_defaultProbEdit = NewEdit(this, du.Rect(56, 75, 29, 14), Qt::AlignRight);
  NewLabel(this, texts::kDefaultProb, du.Rect(15, 77, 37, 8), m_defaultProbEdit);

  auto* sizeGroup = new QGroupBox(Text(texts::kDocSizeGroup), this);
  sizeGroup->setGeometry(du.Rect(7, 105, 101, 53));
  sizeGroup->lower();
  m_heightEdit = NewEdit(this, du.Rect(32, 119, 23, 14), Qt::AlignRight);
  NewLabel(this, texts::kHeight, du.Rect(11, 122, 17, 8), m_heightEdit);
  m_widthEdit = NewEdit(this, du.Rect(78, 119, 23, 14), Qt::AlignRight);
  NewLabel(this, texts::kWidth, du.Rect(59, 122, 17, 8), m_widthEdit);
  m_fitButton = new QPushButton(Text(texts::kFitToWindow), this);
  m_fitButton->setGeometry(du.Rect(18, 139, 82, 14));

  m_variablesEdit = new QPlainTextEdit(this);
  m_variablesEdit->setGeometry(du.Rect(116, 22, 56, 135));
  m_variablesEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_variablesEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  m_variablesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_variablesEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without this, Tab would insert a tab character and the keyboard focus could not leave the
  // field that way.
  m_variablesEdit->setTabChangesFocus(true);
  NewLabel(this, texts::kVariables, du.Rect(113, 7, 23, 8), m_variablesEdit);

  m_bitmapEdit = NewEdit(this, du.Rect(35, 166, 101, 14), Qt::AlignLeft);
  NewLabel(this, texts::kBackground, du.Rect(8, 169, 24, 8), m_bitmapEdit);
  m_browseButton = new QPushButton(Text(texts::kBrowse), this);
  m_browseButton->setGeometry(du.Rect(141, 166, 33, 14));

  AddOkCancel(this, du.Rect(84, 187, 40, 14), du.Rect(131, 187, 40, 14));
  // Must follow the placing of the controls, because it measures the free room between them.
  FitTextsToRoom(this);

  connect(m_fitButton, &QPushButton::clicked, this, &COptionDlgEditor::OnFitToWindow);
  connect(m_browseButton, &QPushButton::clicked, this, &COptionDlgEditor::OnBrowse);
}

void COptionDlgEditor::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    UpdateData(false);
    // Read back from the field, so that accept() compares two texts that went through the same
    // widget.
    m_shownPath = m_bitmapEdit->text();
    m_showNodeInfoCheck->setFocus(Qt::OtherFocusReason);
  }
  QDialog::showEvent(event);
}

bool COptionDlgEditor::UpdateData(bool saveAndValidate) {
  COptionDlg& s = m_settings;
  if (!saveAndValidate) {
    m_bitmapEdit->setText(QString::fromStdString(s.m_bitmapPath));
    m_heightEdit->setText(QString::number(s.m_height));
    m_widthEdit->setText(QString::number(s.m_width));
    m_showArcInfoCheck->setChecked(s.m_showArcInfo != 0);
    m_showNodeInfoCheck->setChecked(s.m_showNodeInfo != 0);
    m_variablesEdit->setPlainText(VariablesForField(s.m_variablesText));
    m_iterationsEdit->setText(QString::number(s.m_iterations));
    m_defaultProbEdit->setText(QString::fromStdString(s.m_defaultProb));
    return true;
  }

  s.m_bitmapPath = m_bitmapEdit->text().toStdString();
  // The first bad field ends the pass, so the user gets one warning at a time and the members
  // after it keep their old values.
  const auto height = ReadUnsignedField(m_heightEdit->text());
  if (!height) {
    FailField(this, m_heightEdit, Text(texts::kNeedUnsigned));
    return false;
  }
  s.m_height = *height;
  const auto width = ReadUnsignedField(m_widthEdit->text());
  if (!width) {
    FailField(this, m_widthEdit, Text(texts::kNeedUnsigned));
    return false;
  }
  s.m_width = *width;
  s.m_showArcInfo = m_showArcInfoCheck->isChecked() ? 1 : 0;
  s.m_showNodeInfo = m_showNodeInfoCheck->isChecked() ? 1 : 0;
  s.m_variablesText = VariablesFromField(m_variablesEdit->toPlainText());
  // Values beyond 32 bits arrive clamped, so 99999999999 becomes 2147483647 and gets the range
  // message below instead of the one for text that is no number.
  const auto iterations = ReadSignedField(m_iterationsEdit->text());
  if (!iterations) {
    FailField(this, m_iterationsEdit, Text(texts::kNeedInteger));
    return false;
  }
  // A refused count is not stored: the document would otherwise run with it
  // after Cancel.
  if (*iterations < 1 || *iterations > 1000000) {
    FailField(this, m_iterationsEdit,
              Text(texts::kNeedIntegerRange).arg(QStringLiteral("1"), QStringLiteral("1000000")));
    return false;
  }
  s.m_iterations = *iterations;
  // Kept as text and not checked here.
  s.m_defaultProb = m_defaultProbEdit->text().toStdString();
  return true;
}

void COptionDlgEditor::accept() {
  if (!UpdateData(true)) return;
  // ParseVariables() is given no text, so UpdateData() must have stored the field in the settings
  // first.
  if (!m_settings.ParseVariables()) {
    ShowDialogWarning(this, Text(texts::kBadVariables));
    m_variablesEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A background path typed in (not the one the dialog opened with) must name
  // a picture that can be shown.
  const QString path = m_bitmapEdit->text();
  // The tests run from cheap to costly: an empty or unchanged path passes without the file being
  // read. CheckBackground() has already told the user why when it fails.
  if (!path.isEmpty() && path != m_shownPath && !CheckBackground(path)) {
    m_bitmapEdit->setFocus(Qt::OtherFocusReason);
    m_bitmapEdit->selectAll();
    return;
  }
  QDialog::accept();
}

namespace {

// One runner serves every editor in the process. It starts empty, which OnBrowse() takes as the
// sign to run the real dialog.
COptionDlgEditor::FileDialogRunner& Runner() {
  static COptionDlgEditor::FileDialogRunner runner;
  return runner;
}

}  // namespace

void COptionDlgEditor::SetFileDialogRunner(FileDialogRunner runner) {
  Runner() = std::move(runner);
}

QStringList COptionDlgEditor::BackgroundFilters() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
  // The patterns are joined with blanks, as a Qt name filter lists them: the formats bmp and png
  // give "*.bmp *.png", which arg() puts into the filter text.
  return {Text(texts::kBitmapFilter), Text(texts::kPictureFilter).arg(patterns.join(' '))};
}

bool COptionDlgEditor::CheckBackground(const QString& path) {
  QImage picture;
  QString error;
  if (ReadPicture(path, &picture, &error)) return true;
  ShowDialogWarning(this, error);
  return false;
}

void COptionDlgEditor::OnBrowse() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The bitmap filter first, as it has always been; every picture the
  // reader knows beside it.
  dialog.setNameFilters(BackgroundFilters());
  dialog.setDefaultSuffix(QStringLiteral("bmp"));
  // A runner gets the dialog fully set up, and its result is judged just like that of exec().
  const int result = Runner() ? Runner()(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return;
  // An absolute path keeps its meaning when the working directory changes.
  const QString path = QFileInfo(files.front()).absoluteFilePath();
  // A picture that cannot be shown would only show nothing: say why instead.
  if (!CheckBackground(path)) return;
  m_settings.m_bitmapPath = path.toStdString();
  UpdateData(false);
  // This picture has just passed the check, so accept() need not read it again unless the path is
  // edited.
  m_shownPath = m_bitmapEdit->text();
}

QSize COptionDlgEditor::FitSize(QSize clientSize) {
  // Takes fixed allowances off the client area but never goes below 100 either way: 800 by 600
  // gives 796 by 553, and 120 by 120 gives 116 by 100.
  return QSize(clientSize.width() - 4 > 100 ? clientSize.width() - 4 : 100,
               clientSize.height() - 47 > 100 ? clientSize.height() - 47 : 100);
}

QSize COptionDlgEditor::FitAreaSize(QSize area) {
  // The area comes in without bars, so nothing is taken off and only the lower bound applies: 90
  // by 300 gives 100 by 300.
  return QSize(std::max(area.width(), 100), std::max(area.height(), 100));
}

void COptionDlgEditor::OnFitToWindow() {
  QSize size;
  if (m_fitArea) {
    // The view's own area: the frame's client area less fixed allowances
    // for the bars misses it by a few pixels, and scroll bars appear.
    size = FitAreaSize(m_fitArea());
  } else {
    const QWidget* owner = parentWidget();
    // With neither an area function nor a parent there is nothing to measure, and the fields stay
    // as they are.
    if (!owner) return;
    size = FitSize(ClientSize(owner->window()));
  }
  // Changes the fields alone. The settings receive the size when OK runs UpdateData(true).
  m_widthEdit->setText(QString::number(size.width()));
  m_heightEdit->setText(QString::number(size.height()));
}
