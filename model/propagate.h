#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CNetwork;
class PropagationJob;

// What a run leaves: every node's probability and mean arrival time, by its
// position in the node list.
struct PropagationResults {
  std::vector<double> prob;
  std::vector<double> time;
  // The step count they were computed for, when the caller records it
  // (results kept for later must be of the steps asked then); -1: unknown.
  int32_t steps = -1;
};

// How a run goes. Everything is optional.
struct PropagationControl {
  // Threads to share the steps between; 0 lets the size of the network
  // decide (one below a million nodes and arcs, where meeting after every
  // step costs more than it saves).
  unsigned threads = 0;
  // Checked at every step: a run that sees it set stops and returns false.
  const std::atomic<bool>* cancel = nullptr;
  // Receives the number of steps done, after every step.
  std::atomic<int32_t>* stepsDone = nullptr;
  // Called with the step number (0 for the start) and every node's
  // probability after it, by node-list position. Runs the steps on one
  // thread.
  std::function<void(int32_t step, const std::vector<double>& prob)> observe;
  // With `observe`: only these node-list positions are filled in `prob`
  // (the others are left as they are); empty means all.
  std::vector<uint32_t> observed;
};

// Everything one run reads, taken from a network at one moment: it does not
// change afterwards and does not refer to the network, so it can run on any
// thread while the network is edited.
class PropagationJob {
 public:
  ~PropagationJob();
  size_t NodeCount() const;
  size_t ArcCount() const;
  // Moves probability along the arcs for `steps` steps from the starting
  // distribution. False, with `out` untouched, when cancelled.
  bool Run(int32_t steps, const PropagationControl& control, PropagationResults& out) const;

  struct Data;  // laid out by the engine

 private:
  friend class CPropagationEngine;
  friend class PropagationFamily;
  explicit PropagationJob(std::unique_ptr<Data> data);
  std::unique_ptr<Data> m_data;
};

// Keeps the tables that a run steps through, laid out for speed, and follows
// the network's change log to keep them current: after an edit only the
// nodes it touched are laid out again. One engine follows one network at a
// time; given another, it starts again.
class CPropagationEngine {
 public:
  CPropagationEngine();
  ~CPropagationEngine();
  CPropagationEngine(const CPropagationEngine&) = delete;
  CPropagationEngine& operator=(const CPropagationEngine&) = delete;

  // Brings the tables up to date with `network` and returns what a run over
  // it reads now.
  std::shared_ptr<const PropagationJob> Prepare(const CNetwork& network);

  // For tests: whether the tables equal those laid out afresh from
  // `network` (after a Prepare), node by node and term by term.
  bool MatchesFreshLayout(const CNetwork& network);

 private:
  friend class PropagationFamily;  // lays a network out once, as Prepare does
  struct State;
  std::unique_ptr<State> m_state;
};

// Writes results into the node records: m_index, m_prob and m_time by
// list position. The results must be of this network as it is.
void WriteResults(CNetwork& network, const PropagationResults& results);

// The whole calculation on a network, in place: moves probability along the
// arcs for `steps` steps from the initial distribution, leaving every node's
// probability and mean arrival time. Writes only m_index, m_prob and m_time.
void Propagate(CNetwork& network, int32_t steps, unsigned threads = 0);
