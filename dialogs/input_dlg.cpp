/*
 * Lays out a prompt for one line of text whose caption, prompt and text live in members. They
 * reach the widgets when the dialog is shown, so changes made after construction still count. On
 * OK, accept() writes the field back to m_text before it closes the dialog.
 */
#include "input_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <limits>

#include "dialog_units.h"
#include "texts_dialogs.h"
#include "ui_text.h"

CInputDlg::CInputDlg(const QString& caption, const QString& prompt, const QString& text,
                     QWidget* owner)
    : QDialog(owner), m_caption(caption), m_prompt(prompt), m_text(text) {
  const CDialogUnits du(DialogFont());
  du.SetUp(this, 147, 47);
  setWindowTitle(Text(texts::kInputCaption));

  // Created in tab order: the field first, so that it takes the focus.
  m_edit = new QLineEdit(this);
  m_edit->setGeometry(du.Rect(6, 23, 92, 14));
  // A QLineEdit holds 32767 characters by default and would cut a longer m_text.
  m_edit->setMaxLength(std::numeric_limits<int>::max());
  AddOkCancel(this, du.Rect(106, 7, 35, 14), du.Rect(106, 24, 35, 14));
  m_promptLabel = new QLabel(Text(texts::kInputCaption), this);
  // Shows a prompt that contains something like "<b>" literally instead of reading it as rich
  // text.
  m_promptLabel->setTextFormat(Qt::PlainText);
  m_promptLabel->setGeometry(du.Rect(8, 7, 92, 8));
}

void CInputDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    m_promptLabel->setText(m_prompt);
    m_edit->setText(m_text);
    setWindowTitle(m_caption);
    m_edit->selectAll();
    m_edit->setFocus();
  }
  QDialog::showEvent(event);
}

void CInputDlg::accept() {
  m_text = m_edit->text();
  QDialog::accept();
}
