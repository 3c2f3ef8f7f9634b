#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui_text.h"
#include "message_box.h"
#include "next_modal.h"

// Collects the dialogs' warning messages instead of showing them.
class MessageRecorder {
 public:
  MessageRecorder() {
    SetDialogWarningHook([this](QWidget*, const QString& text) { m_messages.push_back(text); });
  }
  ~MessageRecorder() { SetDialogWarningHook({}); }
  std::vector<QString> m_messages;
};

// The widget whose mnemonic label reads `labelText`.
inline QWidget* BuddyOf(const QWidget* dialog, const char* labelText) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->text() == Text(labelText)) return label->buddy();
  }
  return nullptr;
}

template <class T = QAbstractButton>
T* ButtonOf(const QWidget* dialog, const char* text) {
  for (T* button : dialog->findChildren<T*>()) {
    if (button->text() == Text(text)) return button;
  }
  return nullptr;
}

inline bool ShowActive(QWidget* widget) {
  widget->show();
  widget->activateWindow();
  return QTest::qWaitForWindowActive(widget);
}
