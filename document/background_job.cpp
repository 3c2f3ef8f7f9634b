#include "background_job.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

namespace {

// How much nicer than the interface thread a worker is: enough that the
// window, when it has events, gets nearly all of a core it shares.
constexpr int kNicer = 10;

const QEvent::Type kRunEnded = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kRunProgressed = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void LowerThisThread() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  // Linux keeps a nice value per thread; the threads this one starts (the
  // propagation's own, on large networks) inherit it. Qt's thread priority
  // alone changes nothing under the normal scheduling policy.
  const id_t self = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(nice + kNicer, 19));
}

QThreadPool& BackgroundPool() {
  // Never destroyed: the end of the program does not wait for a run that
  // was cancelled and has not yet noticed.
  static QThreadPool* const pool = [] {
    auto* p = new QThreadPool;
    p->setThreadPriority(QThread::LowPriority);
    // The editor runs up to three jobs at once (the propagation, the
    // analysis, the plot), and a cancelled run may still hold a thread for a
    // moment: never fewer threads than that.
    p->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return p;
  }();
  return *pool;
}

// Where a worker posts its news: to the job while it lives.
struct JobMailbox {
  std::mutex mutex;
  QObject* receiver = nullptr;

  void Post(QEvent::Type type) {
    std::lock_guard lock(mutex);
    if (receiver) QCoreApplication::postEvent(receiver, new QEvent(type));
  }
};

void CJobControl::SetProgress(double fraction) {
  m_progress.store(fraction, std::memory_order_relaxed);
  if (fraction < m_announced + 0.01) return;
  m_announced = fraction;
  if (m_mailbox) m_mailbox->Post(kRunProgressed);
}

struct CBackgroundJob::Run {
  CJobControl control;
  Work work;
  std::mutex mutex;
  std::condition_variable endedChanged;
  bool ended = false;            // under `mutex`
  std::function<void()> finish;  // under `mutex`; set by the worker
};

class CBackgroundJob::Task : public QRunnable {
 public:
  Task(std::shared_ptr<Run> run, std::shared_ptr<JobMailbox> mailbox)
      : m_run(std::move(run)), m_mailbox(std::move(mailbox)) {
    // The pool hands the task over with locks ThreadSanitizer cannot see;
    // this flag is what it sees instead.
    m_published.store(true, std::memory_order_release);
  }

  void run() override {
    if (!m_published.load(std::memory_order_acquire)) return;
    LowerThisThread();
    Run& r = *m_run;
    std::function<void()> finish;
    if (!r.control.Cancelled()) {
      try {
        finish = r.work(r.control);
      } catch (...) {
        // A run that fails delivers nothing; the pool's thread goes on.
      }
    }
    r.work = nullptr;
    {
      std::lock_guard lock(r.mutex);
      r.finish = std::move(finish);
      r.ended = true;
    }
    r.endedChanged.notify_all();
    m_mailbox->Post(kRunEnded);
  }

 private:
  std::atomic<bool> m_published{false};
  std::shared_ptr<Run> m_run;
  std::shared_ptr<JobMailbox> m_mailbox;
};

CBackgroundJob::CBackgroundJob(QObject* parent)
    : QObject(parent), m_mailbox(std::make_shared<JobMailbox>()) {
  m_mailbox->receiver = this;
  m_progressTimer.setInterval(100);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] {
    if (m_current) emit progressTick();
  });
}

CBackgroundJob::~CBackgroundJob() {
  if (m_current) m_current->control.m_cancel.store(true);
  // A worker that ends from now on posts nothing; Qt drops the events
  // already posted to this object with it.
  std::lock_guard lock(m_mailbox->mutex);
  m_mailbox->receiver = nullptr;
}

void CBackgroundJob::Start(Work work) {
  Cancel();
  auto run = std::make_shared<Run>();
  run->work = std::move(work);
  run->control.m_mailbox = m_mailbox;
  m_current = run;
  BackgroundPool().start(new Task(std::move(run), m_mailbox));
  m_progressTimer.start();
  emit runningChanged(true);
}

void CBackgroundJob::RunHere(const Work& work) {
  Cancel();
  CJobControl control;
  if (std::function<void()> finish = work(control)) finish();
}

void CBackgroundJob::Cancel() {
  if (!m_current) return;
  m_current->control.m_cancel.store(true);
  m_current.reset();
  m_progressTimer.stop();
  emit runningChanged(false);
  emit ended();
}

double CBackgroundJob::Progress() const {
  return m_current ? m_current->control.Progress() : 0.0;
}

int32_t CBackgroundJob::Steps() const {
  return m_current ? m_current->control.Steps() : 0;
}

bool CBackgroundJob::event(QEvent* e) {
  // A worker makes and posts its news under the mailbox's lock, and Qt's
  // queue hands it over with locks ThreadSanitizer cannot see; taking the
  // same lock before the event is read is the hand-over it can see.
  { std::lock_guard lock(m_mailbox->mutex); }
  if (e->type() == kRunEnded) {
    Deliver();
    return true;
  }
  if (e->type() == kRunProgressed) {
    // Possibly the news of a run cancelled since: harmless.
    if (m_current) emit progressTick();
    return true;
  }
  return QObject::event(e);
}

void CBackgroundJob::Deliver() {
  if (!m_current) return;
  std::function<void()> finish;
  {
    std::lock_guard lock(m_current->mutex);
    if (!m_current->ended) return;  // the news was of a run cancelled before
    finish = std::move(m_current->finish);
  }
  m_current.reset();
  m_progressTimer.stop();
  emit runningChanged(false);
  if (finish) finish();
  emit ended();
}

void CBackgroundJob::WaitAndDeliver() {
  if (!m_current) return;
  {
    std::unique_lock lock(m_current->mutex);
    m_current->endedChanged.wait(lock, [&] { return m_current->ended; });
  }
  Deliver();
}
