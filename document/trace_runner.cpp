#include "trace_runner.h"

#include <algorithm>
#include <new>

bool TraceJob(const PropagationJob& job, int32_t steps, std::vector<uint32_t> positions,
              TraceResult& out, const std::atomic<bool>* cancel, std::atomic<int32_t>* stepsDone) {
  steps = std::max(steps, 0);
  const size_t columns = positions.size();
  std::vector<double> values((static_cast<size_t>(steps) + 1) * columns);
  if (columns > 0) {
    PropagationControl control;
    control.cancel = cancel;
    control.stepsDone = stepsDone;
    control.observed = positions;
    double* row = values.data();
    control.observe = [&](int32_t, const std::vector<double>& prob) {
      for (size_t c = 0; c < columns; ++c) row[c] = prob[positions[c]];
      row += columns;
    };
    PropagationResults ignored;
    if (!job.Run(steps, control, ignored)) return false;
  } else if (cancel && cancel->load()) {
    return false;
  }
  out.steps = steps;
  out.positions = std::move(positions);
  out.values = std::move(values);
  return true;
}

CTraceRunner::CTraceRunner(QObject* parent) : QObject(parent), m_wake([this] { CollectEnded(); }) {
  m_progressTimer.setInterval(100);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] {
    // Without the pipe, the timer is how the news of an ended run comes.
    if (!m_wake.Sender()) CollectEnded();
    if (m_current) emit progress(StepsDone(), StepsTotal());
  });
}

CTraceRunner::~CTraceRunner() {
  Cancel();
  m_retired.JoinAll();
}

std::shared_ptr<TraceResult> CTraceRunner::Compute(Run& run) {
  try {
    auto result = std::make_shared<TraceResult>();
    if (!TraceJob(*run.job, run.steps, run.positions, *result, &run.cancel, &run.done))
      return nullptr;
    return result;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CTraceRunner::Start(std::shared_ptr<const PropagationJob> job, int32_t steps,
                         std::vector<uint32_t> positions, uint64_t key) {
  Cancel();
  auto run = std::make_unique<Run>();
  run->job = std::move(job);
  run->steps = std::max(steps, 0);
  run->positions = std::move(positions);
  run->key = key;
  const double work = static_cast<double>(run->steps) *
                      static_cast<double>(run->job->NodeCount() + run->job->ArcCount());
  if (work < m_backgroundFrom || run->positions.empty()) {
    run->result = Compute(*run);
    Deliver(std::move(run));
    return;
  }
  m_wake.Open();
  Run* r = run.get();
  m_current = std::move(run);
  // A cancelled trace stops within a step, so the runner joins every thread
  // before it goes and `r` outlives its worker.
  r->thread = std::thread([r, wake = m_wake.Sender()] {
    r->result = Compute(*r);
    r->ended.store(true, std::memory_order_release);
    if (wake) wake->Signal();
  });
  m_progressTimer.start();
  emit runningChanged(true);
  emit progress(0, r->steps);
}

void CTraceRunner::Deliver(std::unique_ptr<Run> run) {
  // A run that was not cancelled and left no result ran out of memory.
  emit finished(run->key, std::move(run->result));
}

void CTraceRunner::Cancel() {
  if (!m_current) return;
  // Its thread ends within a step and is joined when it says so.
  m_retired.Retire(std::move(m_current));
  m_progressTimer.stop();
  emit runningChanged(false);
}

void CTraceRunner::CollectEnded() {
  m_retired.JoinEnded();
  if (!m_current || !m_current->ended.load(std::memory_order_acquire)) return;
  std::unique_ptr<Run> done = std::move(m_current);
  if (done->thread.joinable()) done->thread.join();
  m_progressTimer.stop();
  emit runningChanged(false);
  Deliver(std::move(done));
}

int CTraceRunner::StepsDone() const {
  return m_current ? m_current->done.load(std::memory_order_relaxed) : 0;
}

int CTraceRunner::StepsTotal() const {
  return m_current ? m_current->steps : 0;
}
