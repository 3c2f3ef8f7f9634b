#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CNetwork;

// Why a state keeps the network from being a Markov chain, in the order the
// checks are made: the first that applies is the one given.
enum class InvalidReason : uint8_t {
  NotFinite,  // a counted arc's probability is infinite or not a number
  Negative,   // a counted arc's probability is below zero
  OverOne,    // the counted arcs add up to more than 1 + 1e-9
};

struct InvalidState {
  int32_t state;  // position among the states
  InvalidReason reason;
};

// A state whose counted arcs add up to within 1e-9 of 1 but not to 1 exactly:
// the difference is taken for rounding, not for a chance of staying, and the
// arcs are analysed as scaled to add up to exactly 1.
struct NormalizedState {
  int32_t state;  // position among the states
  double sum;     // what the arcs add up to in the network
};

// The chain that a network describes, taken out of it once so that the
// analysis can run on any thread while the network goes on being edited.
// Immutable after construction.
//
// Its states are the nodes of a state kind (IsStateKind), in node-list
// order. An arc counts when both its ends are states and it is not a loop; every other arc is
// ignored. The probability a state's counted arcs leave in it, 1 minus their
// sum, is its chance of staying: the part the propagation keeps in the node.
// A sum within 1e-9 of 1 is rounding: such a state's arcs are scaled to add
// up to 1 and it does not stay (the propagation keeps its own bits; only the
// analysis reads the chain this way).
class MarkovChain {
 public:
  // An empty chain: no states.
  MarkovChain() = default;

  int32_t StateCount() const { return static_cast<int32_t>(m_nodeIndex.size()); }
  // The state's position in the node list (comments included).
  int32_t NodeIndex(int32_t state) const { return m_nodeIndex[static_cast<size_t>(state)]; }
  // The state at node-list position `nodeIndex`, or -1 for a comment or a
  // position outside the list.
  int32_t StateOfNode(int32_t nodeIndex) const;
  bool IsInitial(int32_t state) const { return m_initial[static_cast<size_t>(state)] != 0; }
  bool HasInitialState() const { return m_initialCount > 0; }

  int64_t IgnoredArcs() const { return m_ignoredArcs; }
  // In state order. A chain with any is not a Markov chain and is not analysed.
  const std::vector<InvalidState>& Invalid() const { return m_invalid; }
  bool IsValid() const { return m_invalid.empty(); }
  // In state order: the states whose arcs were scaled to add up to 1.
  const std::vector<NormalizedState>& Normalized() const { return m_normalized; }

  // The successors of each state (P[i][j] > 0, j != i), as compressed rows
  // (each successor once: a network holds one arc per ordered pair of nodes):
  // state i's arcs are positions RowStart(i) .. RowStart(i + 1) - 1.
  int64_t RowStart(int32_t state) const { return m_rowStart[static_cast<size_t>(state)]; }
  int32_t Target(int64_t arc) const { return m_target[static_cast<size_t>(arc)]; }
  double Weight(int64_t arc) const { return m_weight[static_cast<size_t>(arc)]; }
  int64_t SuccessorArcCount() const { return static_cast<int64_t>(m_target.size()); }
  // The chance of leaving the state: the sum of its counted arcs, exactly 1
  // for a state whose arcs were scaled. Weight() are the scaled values.
  double LeaveProbability(int32_t state) const { return m_leave[static_cast<size_t>(state)]; }
  // 1 - P[i][i].
  double DiagonalOfIMinusP(int32_t state) const { return m_leave[static_cast<size_t>(state)]; }
  bool StaysWithPositiveProbability(int32_t state) const {
    return m_leave[static_cast<size_t>(state)] < 1.0;
  }

  // The propagation's starting vector over the states: 1.0 on each initial
  // state; with none, 1/S on every state (1.0 when there is one state).
  std::vector<double> StartingVector() const;

 private:
  friend MarkovChain ExtractChain(const CNetwork& network);
  friend class ChainShape;
  template <typename ForEachArc>
  void TakeArcs(ForEachArc forEachArc);

  std::vector<int32_t> m_nodeIndex;
  std::vector<uint8_t> m_initial;
  int32_t m_initialCount = 0;
  std::vector<int64_t> m_rowStart{0};
  std::vector<int32_t> m_target;
  std::vector<double> m_weight;
  std::vector<double> m_leave;
  int64_t m_ignoredArcs = 0;
  std::vector<InvalidState> m_invalid;
  std::vector<NormalizedState> m_normalized;
};

// Takes the chain out of `network`: one pass over the nodes and two over the
// arcs, cheap enough for the interface thread after every edit.
MarkovChain ExtractChain(const CNetwork& network);

// The states and arcs of a network taken once, for chains that differ only in
// their arcs' probabilities (a parameter study).
class ChainShape {
 public:
  explicit ChainShape(const CNetwork& network);
  int32_t StateCount() const { return static_cast<int32_t>(m_nodeIndex.size()); }
  size_t ArcCount() const { return m_from.size(); }
  // The chain with `prob`, one probability per arc in arc-list order: the
  // chain ExtractChain takes from the network with them in its arcs.
  MarkovChain With(std::span<const double> prob) const;

 private:
  std::vector<int32_t> m_nodeIndex;
  std::vector<uint8_t> m_initial;
  int32_t m_initialCount = 0;
  // Per arc: its ends as states, -1 for an arc the chain ignores.
  std::vector<int32_t> m_from;
  std::vector<int32_t> m_to;
};
