#pragma once

#include <QDialog>

#include "color_button.h"

class QLineEdit;

// Edits a transition's probability text and colour. The caller sets
// m_colorButton.m_buttonColor and m_probText before exec() and reads them
// after Accepted.
class CArcDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CArcDlg(QWidget* parent = nullptr);

  // A child of the dialog held by value, so the caller reaches its colour as
  // dlg.m_colorButton.m_buttonColor.
  CColorButton m_colorButton;
  QString m_probText;

  bool UpdateData(bool saveAndValidate);
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* m_probEdit;
};
