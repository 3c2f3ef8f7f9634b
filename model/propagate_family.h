#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "propagate.h"

class CNetwork;
namespace propagation {
struct Base;
}

// A network whose nodes and arcs stay while the arcs' probabilities change
// (a parameter study): the tables are laid out once, and each run takes the
// probabilities of every arc, in arc-list order. A run gives the same bits as
// the engine's job over the network with those probabilities written into
// its arcs: each node's sums are formed in the same order.
class PropagationFamily {
 public:
  explicit PropagationFamily(const CNetwork& network);
  ~PropagationFamily();
  PropagationFamily(const PropagationFamily&) = delete;
  PropagationFamily& operator=(const PropagationFamily&) = delete;

  size_t NodeCount() const;
  size_t ArcCount() const { return m_outPos.size(); }

  // One member of the family: its own copy of the tables, whose
  // probabilities each SetArcProbabilities replaces. One per thread.
  class Member {
   public:
    ~Member();
    Member(Member&&) noexcept;
    // `prob` holds one probability per arc, in arc-list order.
    void SetArcProbabilities(std::span<const double> prob);
    bool Run(int32_t steps, const PropagationControl& control, PropagationResults& out) const;

   private:
    friend class PropagationFamily;
    Member(const PropagationFamily& family);
    const PropagationFamily* m_family;
    std::shared_ptr<propagation::Base> m_tables;  // the job's, written here
    std::unique_ptr<PropagationJob> m_job;
  };
  Member MakeMember() const;

 private:
  std::shared_ptr<const PropagationJob> m_shape;
  // Per arc in arc-list order: its place in the outgoing and incoming tables.
  std::vector<uint32_t> m_outPos;
  std::vector<uint32_t> m_inPos;
};
