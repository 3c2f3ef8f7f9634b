#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for one line of text under a caption and a prompt. The caller may
// change the three members before exec(); after Accepted, m_text holds what
// was typed, after Rejected it keeps its value.
class CInputDlg : public QDialog {
  Q_OBJECT

 public:
  CInputDlg(const QString& caption, const QString& prompt, const QString& text,
            QWidget* owner = nullptr);

  QString m_caption;
  QString m_prompt;
  QString m_text;

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* m_promptLabel;
  QLineEdit* m_edit;
};
