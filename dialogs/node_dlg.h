#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Shows a state's name, probability and mean time, and edits its name and
// whether it is the initial state. The probability and time are shown only.
class CNodeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CNodeDlg(QWidget* parent = nullptr);

  QString m_nodeName;
  QString m_probText;
  int m_isInitial = 0;
  double m_meanTime = 0.0;

  // Fields to members (true) or members to fields (false); false when a field
  // does not hold a valid value (the user has been told, the field selected).
  bool UpdateData(bool saveAndValidate);

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* m_nameEdit;
  QLineEdit* m_probEdit;
  QLineEdit* m_timeEdit;
  QCheckBox* m_initialCheck;
};
