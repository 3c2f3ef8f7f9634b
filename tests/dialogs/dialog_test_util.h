#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "message_box.h"

// Collects the dialogs' warning messages instead of showing them.
class MessageRecorder {
 public:
  MessageRecorder() {
    SetDialogWarningHook([this](QWidget*, const QString& text) { m_messages.push_back(text); });
  }
  ~MessageRecorder() { SetDialogWarningHook({}); }
  std::vector<QString> m_messages;
};

inline QString U8(const char* text) {
  return QString::fromUtf8(text);
}

// The widget whose mnemonic label reads `labelText`.
inline QWidget* BuddyOf(const QWidget* dialog, const char* labelText) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->text() == U8(labelText)) return label->buddy();
  }
  return nullptr;
}

template <class T = QAbstractButton>
T* ButtonOf(const QWidget* dialog, const char* text) {
  for (T* button : dialog->findChildren<T*>()) {
    if (button->text() == U8(text)) return button;
  }
  return nullptr;
}

// Runs `action` on the next modal dialog of type T as soon as it is shown;
// the caller then starts whatever opens it.
template <class T>
void OnNextModal(std::function<void(T*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      action(dialog);
    }
  });
  timer->start();
}

inline bool ShowActive(QWidget* widget) {
  widget->show();
  widget->activateWindow();
  return QTest::qWaitForWindowActive(widget);
}
