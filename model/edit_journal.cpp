/*
 * Gives one network undo and redo as a row of steps, each a list of small changes that can be
 * played in either direction. The editing calls change the network at once and, while a step is
 * open, append a record to the step leading into the live state. Undo plays that step backward
 * through Revert, Redo plays the following one forward through Apply, and both close the step.
 * Entries a step holds outside the network stay alive until Drop destroys them.
 */
#include "edit_journal.h"

#include <algorithm>
#include <cassert>

namespace {

// Merges several lambdas into one visitor for std::visit. A lambda naming the exact type wins over
// the generic `auto&` one, which therefore receives just the three record swaps.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14,
// which builds the fuzz target).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

CEditJournal::CEditJournal(CNetwork& network) : m_net(network) {
  m_states.push_back({NewStateId(), nullptr});
}

CEditJournal::~CEditJournal() {
  // Drop calls into the network, so the network must outlive the journal.
  for (int i = 0; i < StepCount(); ++i) Drop(m_steps[i], i < m_position);
}

void CEditJournal::Reset() {
  for (int i = 0; i < StepCount(); ++i) Drop(m_steps[i], i < m_position);
  m_steps.clear();
  m_states.clear();
  // The id counter runs on through a reset, so results still being computed for an earlier state
  // find no match in SetResults.
  m_states.push_back({NewStateId(), nullptr});
  m_position = 0;
  m_open = false;
}

void CEditJournal::BeginStep(int limit) {
  while (StepCount() > m_position) {
    Drop(m_steps.back(), false);
    m_steps.pop_back();
    m_states.pop_back();
  }
  m_steps.emplace_back();
  m_states.push_back({NewStateId(), m_states.back().results});
  ++m_position;
  const int keep = std::max(limit, 0);
  while (StepCount() > keep) {
    // The live state is the last one here, so the oldest step is an applied one. With limit 2 and
    // two steps held, the new step makes three; one goes, and m_position falls from 3 to 2.
    Drop(m_steps.front(), true);
    m_steps.pop_front();
    m_states.pop_front();
    --m_position;
  }
  // With a limit of 0 no step is kept, and the changes go nowhere.
  m_open = StepCount() > 0;
}

void CEditJournal::Undo() {
  if (!CanUndo()) return;
  Step& step = m_steps[m_position - 1];
  // Backward, because EntryList::Reattach needs the earlier neighbour in place. Take A, then B out
  // of P A B: both remember P. Putting back B, then A gives P A B again; the other order would
  // give P B A.
  for (auto it = step.rbegin(); it != step.rend(); ++it) Revert(*it);
  --m_position;
  // A step left open would take later edits without the copy that Record puts into the step ahead,
  // and at position 0 there is no step to index.
  m_open = false;
}

void CEditJournal::Redo() {
  if (!CanRedo()) return;
  for (Change& change : m_steps[m_position]) Apply(change);
  ++m_position;
  m_open = false;
}

void CEditJournal::Apply(Change& change) {
  std::visit(Overloaded{
                 [&](AddedNode& c) { m_net.ReattachNode(c.node); },
                 [&](RemovedNode& c) {
                   // Still holds the arcs of the previous removal, which the next undo would
                   // otherwise reattach along with the new ones.
                   c.arcs.clear();
                   m_net.DetachNode(c.node, c.arcs);
                 },
                 [&](AddedArc& c) { m_net.ReattachArc(c.arc); },
                 [&](RemovedArc& c) { m_net.DetachArc(c.arc); },
                 [&](auto&) { Swap(change); },
             },
             change);
}

void CEditJournal::Revert(Change& change) {
  std::visit(Overloaded{
                 [&](AddedNode& c) {
                   // Everything added to it since has been taken back already.
                   std::vector<ArcHandle> none;
                   m_net.DetachNode(c.node, none);
                   assert(none.empty());
                 },
                 [&](RemovedNode& c) {
                   m_net.ReattachNode(c.node);
                   for (auto it = c.arcs.rbegin(); it != c.arcs.rend(); ++it)
                     m_net.ReattachArc(*it);
                 },
                 [&](AddedArc& c) { m_net.DetachArc(c.arc); },
                 [&](RemovedArc& c) { m_net.ReattachArc(c.arc); },
                 [&](auto&) { Swap(change); },
             },
             change);
}

// Exchanging the held value with the live one serves both directions: after an edit from 1 to 2
// the change holds 1, undo leaves it holding 2, and redo puts 2 back.
void CEditJournal::Swap(Change& change) {
  if (auto* c = std::get_if<NodeRecord>(&change)) {
    CNetNode live = c->node->m_node;
    m_net.SetNodeRecord(c->node, c->record);
    c->record = std::move(live);
  } else if (auto* c = std::get_if<ArcRecord>(&change)) {
    CNetArc live = c->arc->m_arc;
    m_net.SetArcRecord(c->arc, c->record);
    c->record = std::move(live);
  } else if (auto* c = std::get_if<Positions>(&change)) {
    for (auto& [node, pos] : c->saved) std::swap(node->m_node.m_pos, pos);
  }
}

void CEditJournal::Record(Change change) {
  if (m_open) {
    m_steps[m_position - 1].push_back(std::move(change));
    return;
  }
  // A change folded into the live state. The step into this state takes it
  // last, so that undo takes it back first. The step out of it must start by
  // taking it back, since that step was recorded from the state without it;
  // only record swaps can be folded in this way.
  const bool swap = std::holds_alternative<NodeRecord>(change) ||
                    std::holds_alternative<ArcRecord>(change) ||
                    std::holds_alternative<Positions>(change);
  assert(swap);
  if (!swap) return;
  if (m_position < StepCount()) {
    Step& next = m_steps[m_position];
    // Copied here, since the change is still needed for the step below.
    next.insert(next.begin(), change);
  }
  if (m_position > 0) m_steps[m_position - 1].push_back(std::move(change));
}

NodeHandle CEditJournal::AddNode(const CNetNode& node) {
  const NodeHandle h = m_net.AddNode(node);
  if (m_open) m_steps[m_position - 1].push_back(AddedNode{h});
  return h;
}

std::pair<ArcHandle, bool> CEditJournal::AddArc(const CNetArc& arc, NodeHandle from,
                                                NodeHandle to) {
  const auto result = m_net.AddArc(arc, from, to);
  // An arc that was not newly added must leave no record, or undo would detach it.
  if (result.second && m_open) m_steps[m_position - 1].push_back(AddedArc{result.first});
  return result;
}

void CEditJournal::RemoveNode(NodeHandle node) {
  if (!m_open) {
    m_net.RemoveNode(node);
    return;
  }
  RemovedNode change{node, {}};
  // Detaching keeps the entry's address, so handles in earlier steps remain usable.
  m_net.DetachNode(node, change.arcs);
  m_steps[m_position - 1].push_back(std::move(change));
}

void CEditJournal::RemoveArc(ArcHandle arc) {
  if (!m_open) {
    m_net.RemoveArc(arc);
    return;
  }
  m_net.DetachArc(arc);
  m_steps[m_position - 1].push_back(RemovedArc{arc});
}

void CEditJournal::SetNodeRecord(NodeHandle node, const CNetNode& record) {
  CNetNode old = node->m_node;
  m_net.SetNodeRecord(node, record);
  Record(NodeRecord{node, std::move(old)});
}

void CEditJournal::SetArcRecord(ArcHandle arc, const CNetArc& record) {
  CNetArc old = arc->m_arc;
  m_net.SetArcRecord(arc, record);
  Record(ArcRecord{arc, std::move(old)});
}

void CEditJournal::SavePositions(const std::set<NodeHandle>& nodes) {
  Positions change;
  change.saved.reserve(nodes.size());
  for (NodeHandle n : nodes) change.saved.emplace_back(n, n->m_node.m_pos);
  Record(std::move(change));
}

void CEditJournal::TouchCurrentState() {
  // Replacing the id makes SetResults refuse results computed for the old contents.
  m_states[m_position] = {NewStateId(), nullptr};
}

bool CEditJournal::SetResults(uint64_t state, std::shared_ptr<const PropagationResults> results) {
  for (State& s : m_states) {
    if (s.id != state) continue;
    s.results = std::move(results);
    return true;
  }
  return false;
}

// An entry added and removed within one step is destroyed once: through its removal if the step is
// applied, through its addition if not.
void CEditJournal::Drop(Step& step, bool applied) {
  // Arcs first: a node's indexes still name the arcs that went with it.
  for (Change& change : step) {
    if (applied) {
      if (auto* c = std::get_if<RemovedArc>(&change)) m_net.DestroyDetachedArc(c->arc);
      if (auto* c = std::get_if<RemovedNode>(&change))
        for (ArcHandle a : c->arcs) m_net.DestroyDetachedArc(a);
    } else if (auto* c = std::get_if<AddedArc>(&change)) {
      m_net.DestroyDetachedArc(c->arc);
    }
  }
  for (Change& change : step) {
    if (applied) {
      if (auto* c = std::get_if<RemovedNode>(&change)) m_net.DestroyDetachedNode(c->node);
    } else if (auto* c = std::get_if<AddedNode>(&change)) {
      m_net.DestroyDetachedNode(c->node);
    }
  }
  step.clear();
}
