/*
 * Shows a state's values and takes back its name and initial flag. UpdateData() moves data both
 * ways: showEvent() uses it to fill the fields from the members, and accept() uses it to store
 * them, closing only when it returns true. The mean time makes the trip as text through
 * FormatDoubleField() and ReadDoubleField().
 */
#include "node_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "dialog_units.h"
#include "field_exchange.h"
#include "message_box.h"
#include "ui_text.h"
#include "texts_dialogs.h"

namespace {


// A field that shows a value only: it can be clicked into to copy the text,
// but Tab passes it by and typing does not change it.
QLineEdit* NewShownField(QWidget* parent, const QRect& rect) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(rect);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The dialog's face colour behind the text marks the field as shown only.
  QPalette palette = edit->palette();
  // A read-only field would otherwise keep the Base colour of an editable one.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
  return edit;
}

}  // namespace

CNodeDlg::CNodeDlg(QWidget* parent) : QDialog(parent) {
  const CDialogUnits du(DialogFont());
  du.SetUp(this, 141, 87);
  setWindowTitle(Text(texts::kNodeCaption));

  m_nameEdit = new QLineEdit(this);
  m_nameEdit->setGeometry(du.Rect(38, 8, 52, 14));
  auto* nameLabel = new QLabel(Text(texts::kNodeName), this);
  nameLabel->setGeometry(du.Rect(8, 10, 24, 8));
  // A mnemonic in the label's text moves the focus to its buddy, the name field.
  nameLabel->setBuddy(m_nameEdit);

  (new QLabel(Text(texts::kNodeProb), this))->setGeometry(du.Rect(8, 29, 15, 8));
  m_probEdit = NewShownField(this, du.Rect(38, 27, 52, 14));
  (new QLabel(Text(texts::kNodeTime), this))->setGeometry(du.Rect(8, 49, 15, 8));
  m_timeEdit = NewShownField(this, du.Rect(38, 47, 52, 14));

  m_initialCheck = new QCheckBox(Text(texts::kNodeInitial), this);
  m_initialCheck->setGeometry(du.Rect(8, 70, 50, 10));

  AddOkCancel(this, du.Rect(100, 7, 35, 14), du.Rect(100, 24, 35, 14));
  FitTextsToRoom(this);
}

void CNodeDlg::showEvent(QShowEvent* event) {
  // Only a show requested by the program loads the members; a restore by the window system must
  // keep the user's edits.
  if (!event->spontaneous()) {
    UpdateData(false);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
    m_nameEdit->selectAll();
  }
  QDialog::showEvent(event);
}

bool CNodeDlg::UpdateData(bool saveAndValidate) {
  if (!saveAndValidate) {
    m_nameEdit->setText(m_nodeName);
    m_probEdit->setText(m_probText);
    // setText() leaves the cursor at the end, which scrolls a long value to its tail. Position 0
    // keeps its first characters in view.
    m_probEdit->setCursorPosition(0);
    m_initialCheck->setChecked(m_isInitial != 0);
    m_timeEdit->setText(FormatDoubleField(m_meanTime));
    m_timeEdit->setCursorPosition(0);
    return true;
  }
  m_nodeName = m_nameEdit->text();
  m_probText = m_probEdit->text();
  m_isInitial = m_initialCheck->isChecked() ? 1 : 0;
  // The number read back is the one displayed, so it carries at most 15 significant digits.
  const auto time = ReadDoubleField(m_timeEdit->text());
  if (!time) {
    ShowDialogWarning(this, Text(texts::kNeedNumber));
    m_timeEdit->setFocus(Qt::OtherFocusReason);
    m_timeEdit->selectAll();
    // A false result keeps accept() from closing the dialog, and m_meanTime keeps its former
    // value.
    return false;
  }
  m_meanTime = *time;
  return true;
}

void CNodeDlg::accept() {
  if (UpdateData(true)) QDialog::accept();
}
