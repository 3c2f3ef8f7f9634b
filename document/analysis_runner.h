#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include <QObject>
#include <QTimer>

#include "chain_analysis.h"
#include "markov_chain.h"
#include "retired_runs.h"
#include "worker_wake.h"

// Runs the analysis of a chain for a panel that shows it: at once when the
// chain is small, on a worker thread when it would hold the window up. A
// worker reads only the chain it was given, which nobody changes; a run that
// a newer one replaces is cancelled and its results are never delivered.
class CAnalysisRunner : public QObject {
  Q_OBJECT

 public:
  // Chains with at least this many states and successor arcs together go to
  // a worker thread; below it an analysis takes some 20 ms.
  static constexpr int64_t kBackgroundFrom = 20000;

  explicit CAnalysisRunner(QObject* parent = nullptr);
  ~CAnalysisRunner() override;

  void SetBackgroundFrom(int64_t size) { m_backgroundFrom = size; }
  // The size that decides where a chain is analysed.
  static int64_t Size(const MarkovChain& chain) {
    return chain.StateCount() + chain.SuccessorArcCount();
  }

  // Analyses `chain` (a valid one) with the target state `target`, for the
  // caller's `key`; a run under way is cancelled first. A small chain is
  // analysed, and `finished` delivered, before Start returns.
  void Start(std::shared_ptr<const MarkovChain> chain, std::optional<int32_t> target, uint64_t key);
  // Stops the run under way; it delivers nothing.
  void Cancel();
  bool IsRunning() const { return m_current != nullptr; }
  // The part of the run under way that is done, 0 to 1.
  double Fraction() const;

 signals:
  // The analysis for `key`; null when it could not be made (not memory
  // enough, say).
  void finished(uint64_t key, std::shared_ptr<const ChainAnalysis> analysis);
  void runningChanged(bool running);
  void progress(double fraction);

 private:
  struct Run {
    std::shared_ptr<const MarkovChain> chain;
    std::optional<int32_t> target;
    uint64_t key = 0;
    std::atomic<bool> cancel{false};
    std::atomic<double> fraction{0.0};
    std::atomic<bool> ended{false};
    std::shared_ptr<const ChainAnalysis> result;  // written by the worker before `ended`
    std::thread thread;
  };

  // The analysis, or null when it failed or was cancelled; never throws.
  static std::shared_ptr<const ChainAnalysis> Analyze(const MarkovChain& chain,
                                                      std::optional<int32_t> target,
                                                      const AnalysisControl& control);
  void CollectEnded();

  int64_t m_backgroundFrom = kBackgroundFrom;
  // Shared with the worker, which may outlive the runner (see the destructor).
  std::shared_ptr<Run> m_current;
  CRetiredRuns<std::shared_ptr<Run>> m_retired;  // cancelled, their threads not yet joined
  QTimer m_progressTimer;
  CWorkerWake m_wake;
};
