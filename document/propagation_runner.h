#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <QObject>
#include <QTimer>

#include "propagate.h"
#include "retired_runs.h"
#include "worker_wake.h"

class CNetwork;

// Runs the propagation for the document: at once when it is short, on a
// worker thread when it would hold the window up. A worker reads only the
// job it was given, a picture of the network taken when it started, and
// hands its results back on the document's thread; a run that a newer one
// replaces is cancelled and its results are never delivered.
class CPropagationRunner : public QObject {
  Q_OBJECT

 public:
  static constexpr double kBackgroundFrom = kWorkerThreadFrom;

  explicit CPropagationRunner(QObject* parent = nullptr);
  ~CPropagationRunner() override;

  // Whether long runs go to a worker, and from how much work on.
  void SetBackground(bool on, double from = kBackgroundFrom) {
    m_background = on;
    m_backgroundFrom = from;
  }
  bool Background() const { return m_background; }

  // Computes `steps` steps of `network` as it is now, for the history state
  // `state`; a run under way is cancelled first. A short run (or any run
  // without background) delivers `finished` before Start returns.
  void Start(const CNetwork& network, int32_t steps, uint64_t state);
  // The same, always at once.
  void RunNow(const CNetwork& network, int32_t steps, uint64_t state);
  void Cancel();
  // What a run over `network` as it is now reads, laid out from the same
  // tables: for other computations over the network (a plot of the steps).
  std::shared_ptr<const PropagationJob> Prepare(const CNetwork& network) {
    return m_engine.Prepare(network);
  }
  bool IsRunning() const { return m_current != nullptr; }
  int StepsDone() const;
  int StepsTotal() const;
  // Waits for the run under way and delivers its results; `tick` is called
  // every few milliseconds meanwhile and may return false to stop waiting.
  bool Wait(const std::function<bool()>& tick);

 signals:
  void finished(uint64_t state, std::shared_ptr<const PropagationResults> results);
  void runningChanged(bool running);
  void progress(int done, int total);

 private:
  struct Run {
    std::shared_ptr<const PropagationJob> job;
    int32_t steps = 0;
    uint64_t state = 0;
    std::atomic<bool> cancel{false};
    std::atomic<int32_t> done{0};
    std::atomic<bool> ended{false};
    bool completed = false;
    std::shared_ptr<PropagationResults> results;
    std::thread thread;
  };

  void Ended(Run* run);
  void CollectEnded();

  CPropagationEngine m_engine;
  bool m_background = false;
  double m_backgroundFrom = kBackgroundFrom;
  std::unique_ptr<Run> m_current;
  CRetiredRuns<std::unique_ptr<Run>> m_retired;  // cancelled, their threads not yet joined
  QTimer m_progressTimer;
  // How a worker says it has ended, without a Qt call on its thread.
  CWorkerWake m_wake;
};
