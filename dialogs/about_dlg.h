#pragma once

#include <QDialog>

#include "link_static.h"

class QLabel;

// Shows the application icon, the version text, a line about the program
// and a link to the project's home page.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  CLinkStatic m_link;
  QString m_versionText;  // shown as it stands when the dialog opens

  // The address the link opens, fixed when the program is built.
  static QString HomePage();
  // The application's icon, or a picture of a small chain drawn here when
  // the application has none.
  static QPixmap IconPixmap(int size);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* m_versionLabel;
};
