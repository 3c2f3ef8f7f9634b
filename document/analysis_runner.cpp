#include "analysis_runner.h"

#include <exception>

CAnalysisRunner::CAnalysisRunner(QObject* parent)
    : QObject(parent), m_wake([this] { CollectEnded(); }) {
  m_progressTimer.setInterval(100);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] {
    // Without the pipe, the timer is how the news of an ended run comes.
    CollectEnded();
    if (m_current) emit progress(Fraction());
  });
}

CAnalysisRunner::~CAnalysisRunner() {
  Cancel();
  // Some solves cannot be interrupted half-way; a worker still in one is
  // left to end on its own (it owns all it touches), so that closing the
  // window never waits for it.
  m_retired.LetGo();
}

std::shared_ptr<const ChainAnalysis> CAnalysisRunner::Analyze(const MarkovChain& chain,
                                                              std::optional<int32_t> target,
                                                              const AnalysisControl& control) {
  try {
    std::optional<ChainAnalysis> analysis = AnalyzeChain(chain, target, control);
    if (!analysis) return nullptr;
    return std::make_shared<const ChainAnalysis>(std::move(*analysis));
  } catch (const std::exception&) {
    // Out of memory on a big chain: the panel says so, the program goes on.
    return nullptr;
  }
}

void CAnalysisRunner::Start(std::shared_ptr<const MarkovChain> chain, std::optional<int32_t> target,
                            uint64_t key) {
  Cancel();
  if (Size(*chain) < m_backgroundFrom) {
    emit finished(key, Analyze(*chain, target, {}));
    return;
  }
  m_wake.Open();
  auto run = std::make_shared<Run>();
  run->chain = std::move(chain);
  run->target = target;
  run->key = key;
  m_current = run;
  // The worker holds its run and the pipe, never the runner.
  run->thread = std::thread([r = run, wake = m_wake.Sender()] {
    AnalysisControl control;
    control.cancel = &r->cancel;
    control.progress = [run = r.get()](double fraction) {
      run->fraction.store(fraction, std::memory_order_relaxed);
    };
    r->result = Analyze(*r->chain, r->target, control);
    r->ended.store(true, std::memory_order_release);
    if (wake) wake->Signal();
  });
  m_progressTimer.start();
  emit runningChanged(true);
  emit progress(0.0);
}

void CAnalysisRunner::Cancel() {
  if (!m_current) return;
  // Its thread stops within milliseconds and is joined when it says so.
  m_retired.Retire(std::move(m_current));
  m_progressTimer.stop();
  emit runningChanged(false);
}

void CAnalysisRunner::CollectEnded() {
  m_retired.JoinEnded();
  if (!m_current || !m_current->ended.load(std::memory_order_acquire)) return;
  std::shared_ptr<Run> done = std::move(m_current);
  if (done->thread.joinable()) done->thread.join();
  m_progressTimer.stop();
  emit runningChanged(false);
  emit finished(done->key, std::move(done->result));
}

double CAnalysisRunner::Fraction() const {
  return m_current ? m_current->fraction.load(std::memory_order_relaxed) : 0.0;
}
