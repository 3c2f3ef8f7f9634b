#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "propagate.h"

class CNetwork;

// A network whose nodes and arcs stay while the arcs' probabilities change
// (a parameter study): the tables are laid out once, and each run takes the
// probabilities of every arc, in arc-list order. Members of the family are
// run a few at a time, side by side: each step walks the tables once for all
// of them, and their sums, independent of each other, keep the processor
// busy where one member's chain of additions would make it wait. Every
// member gets the same bits as the engine's job over the network with its
// probabilities written into the arcs: each node's sums are formed with the
// same operations in the same order.
class PropagationFamily {
 public:
  // Members run side by side in one batch.
  static constexpr size_t kLanes = 4;

  explicit PropagationFamily(const CNetwork& network);
  ~PropagationFamily();
  PropagationFamily(const PropagationFamily&) = delete;
  PropagationFamily& operator=(const PropagationFamily&) = delete;

  size_t NodeCount() const;
  size_t ArcCount() const { return m_outPos.size(); }

  // Up to kLanes members and the working arrays to run them; one per thread.
  class Batch {
   public:
    explicit Batch(const PropagationFamily& family);
    ~Batch();
    Batch(Batch&&) noexcept;
    // Member `lane`'s probabilities: one per arc, in arc-list order.
    void SetArcProbabilities(size_t lane, std::span<const double> prob);
    // Runs the first `count` members (1 to kLanes) for `steps` steps; each
    // one's results go to out[lane]. False when `cancel` was seen raised.
    bool Run(size_t count, int32_t steps, const std::atomic<bool>* cancel,
             std::span<PropagationResults> out);

   private:
    const PropagationFamily* m_family;
    std::vector<double> m_outProb;  // arc place * kLanes + lane
    std::vector<double> m_inProb;
    std::vector<double> m_prob[2];  // node place * kLanes + lane
    std::vector<double> m_time;
  };

 private:
  std::shared_ptr<const PropagationJob> m_shape;
  // Per arc in arc-list order: its place in the outgoing and incoming tables.
  std::vector<uint32_t> m_outPos;
  std::vector<uint32_t> m_inPos;
};
