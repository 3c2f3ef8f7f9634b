#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

// How a worker thread tells the interface thread that it has ended: it
// writes a byte to a pipe, and a notifier on the other end calls `onWake`
// on the interface thread. The worker makes no Qt call, which keeps
// ThreadSanitizer able to see every access (it cannot see Qt's own locks).
class CWorkerWake : public QObject {
 public:
  explicit CWorkerWake(std::function<void()> onWake, QObject* parent = nullptr);
  ~CWorkerWake() override;

  // Makes the pipe and its notifier on first use (a program that never
  // starts a worker needs no event loop for them); false without a pipe, when
  // the caller must look for news by itself.
  bool Open();
  // Any thread: the interface thread is to call `onWake` soon. Safe until
  // this object goes; the owner joins its workers before that.
  void Signal() const;

 private:
  void Drain();

  std::function<void()> m_onWake;
  int m_pipe[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> m_notifier;
};
