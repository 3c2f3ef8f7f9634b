#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

// Work estimated above this many node and arc visits (steps times nodes and
// arcs: about 30 ms here) goes to a worker thread, so that the window never
// waits for it.
inline constexpr double kWorkerThreadFrom = 1.5e7;

// How a worker thread tells the interface thread that it has ended: it
// writes a byte to a pipe, and a notifier on the other end calls `onWake`
// on the interface thread. The worker makes no Qt call, which keeps
// ThreadSanitizer able to see every access (it cannot see Qt's own locks).
//
// The pipe is shared: a worker holds the writing end through Sender() for as
// long as it runs, so that a worker left behind when its runner goes (one
// that does not stop soon enough when cancelled) writes into a pipe that is
// still there, which nobody reads any more.
class CWorkerWake : public QObject {
 public:
  class Pipe {
   public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Valid() const { return m_fds[0] >= 0; }
    int ReadEnd() const { return m_fds[0]; }
    // Any thread.
    void Signal() const;

   private:
    int m_fds[2] = {-1, -1};
  };

  explicit CWorkerWake(std::function<void()> onWake, QObject* parent = nullptr);
  ~CWorkerWake() override;

  // Makes the pipe and its notifier on first use (a program that never
  // starts a worker needs no event loop for them); false without a pipe, when
  // the caller must look for news by itself.
  bool Open();
  // What a worker keeps to signal with; null before Open.
  std::shared_ptr<const Pipe> Sender() const { return m_pipe; }

 private:
  void Drain();

  std::function<void()> m_onWake;
  std::shared_ptr<Pipe> m_pipe;
  std::unique_ptr<QSocketNotifier> m_notifier;
};
