#include "propagation_runner.h"

#include <chrono>

#include "network.h"

CPropagationRunner::CPropagationRunner(QObject* parent)
    : QObject(parent), m_wake([this] { CollectEnded(); }) {
  m_progressTimer.setInterval(100);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] {
    // Without the pipe, the timer is how the news of an ended run comes.
    if (!m_wake.Sender()) CollectEnded();
    if (m_current) emit progress(StepsDone(), StepsTotal());
  });
}

CPropagationRunner::~CPropagationRunner() {
  // A cancelled run stops within one step: waiting for it is short.
  Cancel();
  m_retired.JoinAll();
}

void CPropagationRunner::CollectEnded() {
  m_retired.JoinEnded();
  if (m_current && m_current->ended.load(std::memory_order_acquire)) Ended(m_current.get());
}

void CPropagationRunner::Start(const CNetwork& network, int32_t steps, uint64_t state) {
  const double work =
      static_cast<double>(steps) * static_cast<double>(network.NodeCount() + network.ArcCount());
  if (!m_background || work < m_backgroundFrom) {
    RunNow(network, steps, state);
    return;
  }
  Cancel();
  // Made with the first worker: a program that never runs one (the
  // command-line tool) has no event loop for it.
  m_wake.Open();
  auto run = std::make_unique<Run>();
  run->job = m_engine.Prepare(network);
  run->steps = steps;
  run->state = state;
  run->results = std::make_shared<PropagationResults>();
  Run* r = run.get();
  m_current = std::move(run);
  r->thread = std::thread([r, wake = m_wake.Sender()] {
    PropagationControl control;
    control.cancel = &r->cancel;
    control.stepsDone = &r->done;
    r->completed = r->job->Run(r->steps, control, *r->results);
    r->ended.store(true, std::memory_order_release);
    // The runner joins every thread before it goes, so `r` is alive here.
    if (wake) wake->Signal();
  });
  m_progressTimer.start();
  emit runningChanged(true);
  emit progress(0, steps);
}

void CPropagationRunner::RunNow(const CNetwork& network, int32_t steps, uint64_t state) {
  Cancel();
  auto results = std::make_shared<PropagationResults>();
  m_engine.Prepare(network)->Run(steps, {}, *results);
  emit finished(state, std::move(results));
}

void CPropagationRunner::Cancel() {
  if (!m_current) return;
  // Its thread ends within a step and is joined when it says so.
  m_retired.Retire(std::move(m_current));
  m_progressTimer.stop();
  emit runningChanged(false);
}

void CPropagationRunner::Ended(Run* run) {
  if (m_current.get() != run) return;
  std::unique_ptr<Run> done = std::move(m_current);
  if (done->thread.joinable()) done->thread.join();
  m_progressTimer.stop();
  emit runningChanged(false);
  if (done->completed) emit finished(done->state, std::move(done->results));
}

int CPropagationRunner::StepsDone() const {
  return m_current ? m_current->done.load(std::memory_order_relaxed) : 0;
}

int CPropagationRunner::StepsTotal() const {
  return m_current ? m_current->steps : 0;
}

bool CPropagationRunner::Wait(const std::function<bool()>& tick) {
  while (m_current && !m_current->ended.load(std::memory_order_acquire)) {
    if (tick && !tick()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (m_current) Ended(m_current.get());
  return true;
}
