#include "edit_journal.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "network.h"
#include "propagate.h"

namespace {

// Everything a state holds, in list order, with arcs naming their ends by
// position: two networks with equal dumps are the same state. (Creation
// numbers are left out: a copy made for undo hands out its own.)
std::string Dump(const CNetwork& net) {
  std::ostringstream out;
  std::vector<const NodeEntry*> order;
  for (const NodeEntry& e : net.Nodes()) {
    order.push_back(&e);
    const CNetNode& n = e.m_node;
    out << "N " << n.m_kind << " " << n.m_pos.x << "," << n.m_pos.y << " "
        << n.m_name << " " << n.m_prob << "/" << n.m_time << "\n";
  }
  auto position = [&](const NodeEntry* e) {
    return std::find(order.begin(), order.end(), e) - order.begin();
  };
  for (const ArcEntry& a : net.Arcs()) {
    out << "A " << position(a.m_from.get()) << ">" << position(a.m_to.get())
        << " " << a.m_arc.m_prob << " " << a.m_arc.m_var << " " << a.m_arc.m_color << "\n";
    // The indexes must agree with the list.
    EXPECT_EQ(net.FindArc(a.m_from, a.m_to).get(), &a);
  }
  size_t indexed = 0;
  for (const NodeEntry& e : net.Nodes()) indexed += e.m_out.size();
  EXPECT_EQ(indexed, net.Arcs().size());
  return out.str();
}

template <class List>
auto* At(List& list, size_t k) {
  auto it = list.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(k));
  return &*it;
}

// The history as whole copies, the way undo has always behaved: the
// reference the journal must match state for state.
struct Snapshots {
  std::list<CNetwork> history{CNetwork()};
  std::list<CNetwork>::iterator current = history.begin();
  CNetwork& Live() { return *current; }
  void Push(int limit) {
    history.erase(std::next(current), history.end());
    history.insert(current, CNetwork(*current));
    while (history.size() > static_cast<size_t>(limit) + 1) history.pop_front();
  }
  void Undo() {
    if (current != history.begin()) --current;
  }
  void Redo() {
    if (std::next(current) != history.end()) ++current;
  }
};

// Random edits of every kind, each made on the journal's network and on the
// copies' live network alike, with undo and redo among them; after each,
// both hold the same state, and the engine that follows the journal's
// network lays it out as a fresh layout would and computes what the plain
// calculation computes.
TEST(EditJournal, MatchesWholeCopies) {
  for (int limit : {3, 20}) {
    std::mt19937_64 rng(static_cast<uint64_t>(limit) * 1009);
    CNetwork net;
    CEditJournal journal(net);
    Snapshots ref;
    CPropagationEngine engine;
    for (int round = 0; round < 1500; ++round) {
      const int what = static_cast<int>(rng() % 13);
      const size_t nodes = net.Nodes().size(), arcs = net.Arcs().size();
      auto push = [&] {
        journal.BeginStep(limit);
        ref.Push(limit);
      };
      switch (what) {
        case 0:
        case 1: {
          push();
          CNetNode n;
          n.m_kind = static_cast<int32_t>(rng() % 3);
          n.m_pos = {static_cast<int32_t>(rng() % 100), 5};
          n.m_name = "n" + std::to_string(round);
          journal.AddNode(n);
          ref.Live().AddNode(n);
          break;
        }
        case 2:
        case 3:
        case 4: {
          if (nodes == 0) break;
          push();
          const size_t a = rng() % nodes, b = rng() % nodes;
          CNetArc arc;
          arc.m_prob = 0.01 * static_cast<double>(rng() % 50);
          const auto added = journal.AddArc(arc, NodeHandle(At(net.Nodes(), a)),
                                            NodeHandle(At(net.Nodes(), b)));
          const auto same = ref.Live().AddArc(arc, NodeHandle(At(ref.Live().Nodes(), a)),
                                              NodeHandle(At(ref.Live().Nodes(), b)));
          EXPECT_EQ(added.second, same.second);
          break;
        }
        case 5: {
          if (nodes == 0) break;
          push();
          // Several nodes in one step, as Cut takes them.
          const size_t count = 1 + rng() % 3;
          for (size_t i = 0; i < count && !net.Nodes().empty(); ++i) {
            const size_t k = rng() % net.Nodes().size();
            journal.RemoveNode(NodeHandle(At(net.Nodes(), k)));
            ref.Live().RemoveNode(NodeHandle(At(ref.Live().Nodes(), k)));
          }
          break;
        }
        case 6: {
          if (arcs == 0) break;
          push();
          const size_t k = rng() % arcs;
          journal.RemoveArc(ArcHandle(At(net.Arcs(), k)));
          ref.Live().RemoveArc(ArcHandle(At(ref.Live().Arcs(), k)));
          break;
        }
        case 7:
        case 8: {
          // A record changed, with a push or (as a comment's text and the
          // binding of variables are) folded into the live state.
          if (arcs == 0 || nodes == 0) break;
          if (what == 7) push();
          const size_t k = rng() % nodes, j = rng() % arcs;
          CNetNode n = At(net.Nodes(), k)->m_node;
          n.m_name += "'";
          n.m_kind = static_cast<int32_t>(rng() % 3);
          journal.SetNodeRecord(NodeHandle(At(net.Nodes(), k)), n);
          At(ref.Live().Nodes(), k)->m_node = n;
          CNetArc a = At(net.Arcs(), j)->m_arc;
          a.m_prob += 0.5;
          a.m_color = static_cast<int32_t>(rng());
          journal.SetArcRecord(ArcHandle(At(net.Arcs(), j)), a);
          At(ref.Live().Arcs(), j)->m_arc = a;
          break;
        }
        case 9: {
          // A drag: positions saved once, then moved several times.
          if (nodes == 0) break;
          push();
          std::set<NodeHandle> chosen;
          std::vector<size_t> which;
          for (size_t i = 0; i < nodes; ++i)
            if (rng() % 3 == 0) {
              chosen.insert(NodeHandle(At(net.Nodes(), i)));
              which.push_back(i);
            }
          journal.SavePositions(chosen);
          for (int step = 0; step < 3; ++step)
            for (size_t i : which) {
              At(net.Nodes(), i)->m_node.m_pos.x += 7;
              At(ref.Live().Nodes(), i)->m_node.m_pos.x += 7;
            }
          break;
        }
        case 10:
        case 11:
          journal.Undo();
          ref.Undo();
          break;
        case 12:
          journal.Redo();
          ref.Redo();
          break;
      }
      ASSERT_EQ(Dump(net), Dump(ref.Live())) << "round " << round << ", edit " << what;
      ASSERT_EQ(journal.CanUndo(), ref.current != ref.history.begin());
      ASSERT_EQ(journal.CanRedo(), std::next(ref.current) != ref.history.end());
      if (round % 7 == 0) {
        auto job = engine.Prepare(net);
        ASSERT_TRUE(engine.MatchesFreshLayout(net)) << "round " << round;
        PropagationResults got;
        job->Run(5, {}, got);
        CNetwork copy(net);
        Propagate(copy, 5);
        size_t k = 0;
        for (const NodeEntry& e : copy.Nodes()) {
          ASSERT_EQ(e.m_node.m_prob, got.prob[k]) << "round " << round;
          ASSERT_EQ(e.m_node.m_time, got.time[k]) << "round " << round;
          ++k;
        }
      }
    }
  }
}

// Results belong to a state: a new state starts with those of the one it
// came from, a change that matters drops them, and results for a state that
// is gone are refused.
TEST(EditJournal, ResultsFollowTheirState) {
  CNetwork net;
  CEditJournal journal(net);
  auto r1 = std::make_shared<PropagationResults>();
  const uint64_t first = journal.CurrentState();
  EXPECT_TRUE(journal.SetResults(first, r1));
  journal.BeginStep(20);
  EXPECT_NE(journal.CurrentState(), first);
  EXPECT_EQ(journal.CurrentResults(), r1);  // nothing changed yet
  journal.TouchCurrentState();
  EXPECT_EQ(journal.CurrentResults(), nullptr);
  const uint64_t second = journal.CurrentState();
  journal.Undo();
  EXPECT_EQ(journal.CurrentResults(), r1);
  auto r2 = std::make_shared<PropagationResults>();
  EXPECT_TRUE(journal.SetResults(second, r2));  // still reachable by redo
  journal.Redo();
  EXPECT_EQ(journal.CurrentResults(), r2);
  journal.Undo();
  journal.BeginStep(20);  // drops the state redo could reach
  EXPECT_FALSE(journal.SetResults(second, r2));
}

}  // namespace
