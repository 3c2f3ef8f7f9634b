#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// Runs `action` on the next modal dialog of type T as soon as it is shown;
// the caller then starts whatever opens it. The wait is bounded: when no such
// dialog has come within `timeoutMs`, the test fails and whatever modal
// dialog is open instead is closed, so that one unexpected dialog cannot hang
// the run.
template <class T>
void OnNextModal(std::function<void(T*)> action, int timeoutMs = 10000) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<T*>(modal)) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      action(dialog);
      return;
    }
    if (clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came within " << timeoutMs
                  << " ms" << (modal ? ", closing " : "")
                  << (modal ? modal->metaObject()->className() : "");
    if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
  });
  timer->start();
}
