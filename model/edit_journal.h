#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "network.h"

struct PropagationResults;

// The edit history of one network, kept as the changes between its states
// rather than as copies: a step costs in proportion to what it changed.
//
// The states are numbered 0 .. StepCount(); the network always holds state
// Position(). Undo and Redo change the live network in place into the state
// before or after, so that every entry (and handle) that exists in both
// states stays the same. Entries that a state does not hold are kept aside
// by the journal until no state can bring them back.
//
// Each state also carries the results computed for it, if any, and an
// identity that changes with every change of its contents that results
// depend on.
class CEditJournal {
 public:
  explicit CEditJournal(CNetwork& network);
  ~CEditJournal();
  CEditJournal(const CEditJournal&) = delete;
  CEditJournal& operator=(const CEditJournal&) = delete;

  // Forgets every step, before the network is cleared or replaced: the
  // network's present contents become state 0.
  void Reset();

  // Starts a state after the live one: the states redo could reach are
  // dropped, and at most `limit` states are kept before the new one. The
  // changes made next belong to the new state, which starts with the
  // results of the one before (they describe the same network until then).
  void BeginStep(int limit);

  int Position() const { return m_position; }
  int StepCount() const { return static_cast<int>(m_steps.size()); }
  bool CanUndo() const { return m_position > 0; }
  bool CanRedo() const { return m_position < StepCount(); }
  void Undo();
  void Redo();

  // Changes of the live network. Without a BeginStep before them, they are
  // folded into the live state (undo then goes back to the state before it,
  // as it was; redo leads to the next state as it was).
  NodeHandle AddNode(const CNetNode& node);
  std::pair<ArcHandle, bool> AddArc(const CNetArc& arc, NodeHandle from, NodeHandle to);
  void RemoveNode(NodeHandle node);
  void RemoveArc(ArcHandle arc);
  void SetNodeRecord(NodeHandle node, const CNetNode& record);
  void SetArcRecord(ArcHandle arc, const CNetArc& record);
  // Keeps the positions of `nodes` for the way back, before they move; the
  // moves themselves are written straight into the records.
  void SavePositions(const std::set<NodeHandle>& nodes);

  // The live state's identity and results.
  uint64_t CurrentState() const { return m_states[m_position].id; }
  const std::shared_ptr<const PropagationResults>& CurrentResults() const {
    return m_states[m_position].results;
  }
  // The live state changed in a way its results depend on: it gets a new
  // identity and no results.
  void TouchCurrentState();
  // Stores results for the state with that identity, if it is still held;
  // false when it is not (it was changed or dropped since).
  bool SetResults(uint64_t state, std::shared_ptr<const PropagationResults> results);

 private:
  struct AddedNode {
    NodeHandle node;
  };
  struct RemovedNode {
    NodeHandle node;
    std::vector<ArcHandle> arcs;  // in the order they were taken out
  };
  struct AddedArc {
    ArcHandle arc;
  };
  struct RemovedArc {
    ArcHandle arc;
  };
  // Record changes are swaps: the change holds the other state's value.
  struct NodeRecord {
    NodeHandle node;
    CNetNode record;
  };
  struct ArcRecord {
    ArcHandle arc;
    CNetArc record;
  };
  struct Positions {
    std::vector<std::pair<NodeHandle, CPoint>> saved;
  };
  using Change =
      std::variant<AddedNode, RemovedNode, AddedArc, RemovedArc, NodeRecord, ArcRecord, Positions>;
  using Step = std::vector<Change>;
  struct State {
    uint64_t id;
    std::shared_ptr<const PropagationResults> results;
  };

  void Apply(Change& change);
  void Revert(Change& change);
  void Swap(Change& change);
  // Records a change made to the live state; see the class comment.
  void Record(Change change);
  // Frees the entries that the step's changes hold aside: removed ones for
  // a step that is applied, added ones for a step that is not.
  void Drop(Step& step, bool applied);
  uint64_t NewStateId() { return m_nextStateId++; }

  CNetwork& m_net;
  std::deque<Step> m_steps;    // m_steps[i] leads from state i to state i + 1
  std::deque<State> m_states;  // m_steps.size() + 1 states
  int m_position = 0;
  bool m_open = false;  // a BeginStep was made and its step takes the changes
  uint64_t m_nextStateId = 1;
};
