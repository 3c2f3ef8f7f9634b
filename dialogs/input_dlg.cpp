#include "input_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CInputDlg::CInputDlg(const QString& caption, const QString& prompt, const QString& text,
                     QWidget* owner)
    : QDialog(owner), m_caption(caption), m_prompt(prompt), m_text(text) {
  setWindowTitle(m_caption);
  m_promptLabel = new QLabel(m_prompt, this);
  m_edit = new QLineEdit(m_text, this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* grid = new QGridLayout(this);
  grid->addWidget(m_promptLabel, 0, 0);
  grid->addWidget(m_edit, 1, 0);
  grid->addWidget(ok, 0, 1);
  grid->addWidget(cancel, 1, 1);
  m_edit->selectAll();
  m_edit->setFocus();
}

void CInputDlg::accept() {
  m_text = m_edit->text();
  QDialog::accept();
}
