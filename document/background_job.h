#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QTimer>

class QThreadPool;

// Work estimated above this many node and arc visits (steps times nodes and
// arcs: about 30 ms here) goes to a worker thread, so that the window never
// waits for it.
inline constexpr double kWorkerThreadFrom = 1.5e7;

// The one pool every background run of the program shares. Its threads run
// below the interface thread's priority (a higher nice value, which the
// threads a run starts inherit), so that the window gets the processor
// whenever it has events to handle.
QThreadPool& BackgroundPool();
// Puts the calling thread (once) below the window's priority, as the pool's
// threads are; for threads of other pools that work in the background.
void LowerThisThread();

struct JobMailbox;

// What a run sees of itself on its worker thread.
class CJobControl {
 public:
  bool Cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
  // The flag the computations of the model and the analysis read.
  const std::atomic<bool>* CancelFlag() const { return &m_cancel; }
  // How far the run is, 0 to 1. The owner hears of it on its own thread
  // (progressTick) whenever it has grown by a hundredth.
  void SetProgress(double fraction);
  double Progress() const { return m_progress.load(std::memory_order_relaxed); }
  // A counter of steps for computations that count them themselves.
  std::atomic<int32_t>* StepCounter() { return &m_steps; }
  int32_t Steps() const { return m_steps.load(std::memory_order_relaxed); }

 private:
  friend class CBackgroundJob;
  std::atomic<bool> m_cancel{false};
  std::atomic<double> m_progress{0.0};
  std::atomic<int32_t> m_steps{0};
  double m_announced = 0.0;  // the worker's own
  std::shared_ptr<JobMailbox> m_mailbox;
};

// One background computation at a time for its owner, on the shared pool,
// with its result delivered on the owner's (the interface) thread.
//
// The lifetime rule, the same for every run: a run owns all it reads and
// writes (its inputs are copies or shared pictures, its result is its own),
// so nobody ever waits for a worker. Starting a run or cancelling it, and
// destroying the job, drop the run under way: it is told to stop, ends on
// its own on the pool, and delivers nothing. Only the latest run started
// delivers, and only while it has not been cancelled.
//
// A worker makes no Qt call besides posting one event to the job, under a
// lock that the job's destructor also takes; the hand-over of the result
// goes through an atomic flag, which ThreadSanitizer sees.
class CBackgroundJob : public QObject {
  Q_OBJECT

 public:
  // Runs on a worker; returns what is to be done with its result on the
  // owner's thread (called only if the run is still the latest one then).
  using Work = std::function<std::function<void()>(CJobControl&)>;

  explicit CBackgroundJob(QObject* parent = nullptr);
  ~CBackgroundJob() override;

  // Cancels the run under way and starts `work` on the pool.
  void Start(Work work);
  // Runs `work` on this thread at once, as a run that cannot be cancelled;
  // the run under way is cancelled first.
  void RunHere(const Work& work);
  // The run under way stops and delivers nothing.
  void Cancel();
  bool IsRunning() const { return m_current != nullptr; }
  // The progress of the run under way, as its worker last set it.
  double Progress() const;
  int32_t Steps() const;
  // Blocks until the run under way has ended, then delivers it. For callers
  // that cannot go on without the result (printing, the command-line
  // tool); the window waits with an event loop instead (see `finished`).
  void WaitAndDeliver();

 signals:
  void runningChanged(bool running);
  // While a run is under way: every tenth of a second, and whenever its
  // progress has grown by a hundredth.
  void progressTick();
  // After the run's own delivery, or when it was cancelled.
  void ended();

 protected:
  bool event(QEvent* e) override;

 private:
  struct Run;
  class Task;

  void Deliver();

  std::shared_ptr<JobMailbox> m_mailbox;
  std::shared_ptr<Run> m_current;
  QTimer m_progressTimer;
};
