/*
 * Builds the transition dialog in dialog units and carries its probability text between the field
 * and m_probText. A show that the program asks for fills the field, so the member must be set
 * before that; accept() copies the field back and then closes. The colour stays in the button
 * member and takes no part in this exchange.
 */
#include "arc_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "dialog_units.h"
#include "ui_text.h"
#include "texts_dialogs.h"

namespace {


}  // namespace

CArcDlg::CArcDlg(QWidget* parent) : QDialog(parent) {
  const CDialogUnits du(DialogFont());
  du.SetUp(this, 135, 45);
  setWindowTitle(Text(texts::kArcCaption));

  m_probEdit = new QLineEdit(this);
  m_probEdit->setGeometry(du.Rect(35, 6, 40, 14));
  m_probEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* probLabel = new QLabel(Text(texts::kArcProb), this);
  probLabel->setGeometry(du.Rect(6, 8, 23, 8));
  probLabel->setBuddy(m_probEdit);

  (new QLabel(Text(texts::kArcColor), this))->setGeometry(du.Rect(13, 30, 8, 8));
  // The member was built before the dialog existed; making it a child here
  // puts it after the field in the tab order.
  m_colorButton.setParent(this);
  m_colorButton.setGeometry(du.Rect(36, 27, 26, 14));
  m_colorButton.setFocusPolicy(Qt::StrongFocus);

  AddOkCancel(this, du.Rect(89, 7, 38, 14), du.Rect(89, 24, 38, 14));
  FitTextsToRoom(this);
}

void CArcDlg::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Reloading then would overwrite what the user has typed.
  if (!event->spontaneous()) {
    UpdateData(false);
    m_probEdit->setFocus(Qt::OtherFocusReason);
    m_probEdit->selectAll();
  }
  QDialog::showEvent(event);
}

bool CArcDlg::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    m_probText = m_probEdit->text();
  } else {
    m_probEdit->setText(m_probText);
  }
  // The text is taken as typed, so accept() goes on to close.
  return true;
}

void CArcDlg::accept() {
  if (UpdateData(true)) QDialog::accept();
}
