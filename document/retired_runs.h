#pragma once

#include <atomic>
#include <list>
#include <utility>

// The runs a runner has cancelled, kept until their worker threads have
// ended. A run (held through `RunPtr`, a unique or shared pointer) has an
// atomic `cancel` flag that its worker reads, an atomic `ended` flag that the
// worker sets last, and its `thread`.
template <class RunPtr>
class CRetiredRuns {
 public:
  // Asks `run` to stop and keeps it until its worker says it has ended.
  void Retire(RunPtr run) {
    run->cancel.store(true);
    m_runs.push_back(std::move(run));
    JoinEnded();
  }

  // Joins the threads of the runs whose workers have ended.
  void JoinEnded() {
    for (auto it = m_runs.begin(); it != m_runs.end();) {
      if ((*it)->ended.load(std::memory_order_acquire)) {
        if ((*it)->thread.joinable()) (*it)->thread.join();
        it = m_runs.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Waits for every worker: for runs that stop within a step.
  void JoinAll() {
    for (auto& run : m_runs)
      if (run->thread.joinable()) run->thread.join();
    m_runs.clear();
  }

  // Joins the workers that have ended and lets the others finish on their
  // own, which is safe only when each worker holds its run itself.
  void LetGo() {
    for (auto& run : m_runs) {
      if (!run->thread.joinable()) continue;
      if (run->ended.load(std::memory_order_acquire))
        run->thread.join();
      else
        run->thread.detach();
    }
    m_runs.clear();
  }

 private:
  std::list<RunPtr> m_runs;
};
