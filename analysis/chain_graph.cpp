/*
 * Graph searches over a chain's compressed arc rows, all using explicit stacks or queues. The
 * component numbers from the first search are the shared key: grouping inverts them into member
 * lists, the closedness test compares them across arcs, and the period search uses them to stay
 * inside one component. The component numbers and member lists must therefore come from the same
 * chain. Backward reachability is separate and works on reversed arcs, which have to be built
 * first.
 */
#include "chain_graph.h"

#include <algorithm>
#include <numeric>

#include "run_control.h"

StrongComponents FindStrongComponents(const MarkovChain& chain, const std::vector<uint8_t>* member,
                                      RunControl& run) {
  // Tarjan's algorithm with an explicit stack of frames (state, next arc).
  const int32_t n = chain.StateCount();
  const auto inSet = [member](int32_t s) {
    return !member || (*member)[static_cast<size_t>(s)] != 0;
  };
  StrongComponents result;
  result.component.assign(static_cast<size_t>(n), -1);
  std::vector<int32_t> order(static_cast<size_t>(n), -1);  // discovery number
  std::vector<int32_t> low(static_cast<size_t>(n), 0);
  std::vector<int32_t> open;  // states visited and not yet in a component
  struct Frame {
    int32_t state;
    int64_t next;
  };
  std::vector<Frame> frames;
  int32_t discovered = 0;

  for (int32_t root = 0; root < n; ++root) {
    if (!inSet(root) || order[static_cast<size_t>(root)] >= 0) continue;
    frames.push_back({root, chain.RowStart(root)});
    order[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = discovered++;
    open.push_back(root);
    while (!frames.empty()) {
      // This reference dies when a push reallocates frames, so the loop below breaks right after
      // pushing and the frame is fetched anew.
      Frame& f = frames.back();
      const size_t v = static_cast<size_t>(f.state);
      const int64_t end = chain.RowStart(f.state + 1);
      bool descended = false;
      while (f.next < end) {
        run.Tick();
        // The arc position advances before any descent, so the frame resumes at the following arc
        // when its child is done.
        const int32_t w = chain.Target(f.next++);
        const size_t wi = static_cast<size_t>(w);
        if (!inSet(w)) continue;
        if (order[wi] < 0) {
          order[wi] = low[wi] = discovered++;
          open.push_back(w);
          frames.push_back({w, chain.RowStart(w)});
          descended = true;
          break;
        }
        // A target that already has a component cannot reach back to v, so only states still open
        // may lower low[v].
        if (result.component[wi] < 0) low[v] = std::min(low[v], order[wi]);
      }
      if (descended) continue;
      // Nothing below v on the open stack is reachable from it, so v and everything above it form
      // one component. For arcs 0 -> 1, 1 -> 0 and 1 -> 2, state 2 closes first as component 0,
      // then 0 and 1 as component 1.
      if (low[v] == order[v]) {
        int32_t w;
        do {
          w = open.back();
          open.pop_back();
          result.component[static_cast<size_t>(w)] = result.count;
        } while (w != f.state);
        ++result.count;
      }
      frames.pop_back();
      // Hands the child's low value to its parent, as a return from recursion would. If the child
      // closed its own component, its value exceeds the parent's and changes nothing.
      if (!frames.empty()) {
        const size_t parent = static_cast<size_t>(frames.back().state);
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }
  return result;
}

// A counting sort. Components 1, 1, 0 for states 0 to 2 give start 0, 1, 3 and order 2, 0, 1;
// states numbered -1 are left out.
ComponentMembers GroupByComponent(const StrongComponents& components) {
  ComponentMembers m;
  m.start.assign(static_cast<size_t>(components.count) + 1, 0);
  for (const int32_t c : components.component)
    if (c >= 0) ++m.start[static_cast<size_t>(c) + 1];
  std::partial_sum(m.start.begin(), m.start.end(), m.start.begin());
  m.order.resize(static_cast<size_t>(m.start.back()));
  // Write positions that advance per component, on a copy so that start keeps the row bounds.
  std::vector<int64_t> next(m.start.begin(), m.start.end() - 1);
  const int32_t n = static_cast<int32_t>(components.component.size());
  for (int32_t s = 0; s < n; ++s) {
    const int32_t c = components.component[static_cast<size_t>(s)];
    if (c >= 0) m.order[static_cast<size_t>(next[static_cast<size_t>(c)]++)] = s;
  }
  return m;
}

std::vector<uint8_t> ClosedComponents(const MarkovChain& chain,
                                      const StrongComponents& components) {
  // Closed until an arc leaves. A target outside the analysed subset has component -1, which also
  // counts as leaving.
  std::vector<uint8_t> closed(static_cast<size_t>(components.count), 1);
  const int32_t n = chain.StateCount();
  for (int32_t s = 0; s < n; ++s) {
    const int32_t c = components.component[static_cast<size_t>(s)];
    if (c < 0) continue;
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
      if (components.component[static_cast<size_t>(chain.Target(a))] != c)
        closed[static_cast<size_t>(c)] = 0;
  }
  return closed;
}

std::vector<int32_t> ComponentPeriods(const MarkovChain& chain, const StrongComponents& components,
                                      const ComponentMembers& members, RunControl& run) {
  // Levels of a breadth-first search inside the component from its first
  // state; every arc u -> v inside it closes cycles whose lengths differ by
  // level(u) + 1 - level(v), and the gcd of those differences is the period.
  std::vector<int32_t> period(static_cast<size_t>(components.count), 0);
  // One array serves all components without a reset, since each search writes levels only for its
  // own states.
  std::vector<int64_t> level(static_cast<size_t>(chain.StateCount()), -1);
  std::vector<int32_t> queue;
  for (int32_t c = 0; c < components.count; ++c) {
    const size_t ci = static_cast<size_t>(c);
    int64_t g = 0;
    // A component always has at least one state, so this first entry exists.
    const int32_t first = members.order[static_cast<size_t>(members.start[ci])];
    queue.assign(1, first);
    level[static_cast<size_t>(first)] = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
      const int32_t u = queue[head];
      const int64_t lu = level[static_cast<size_t>(u)];
      // A cycle of length 1 fixes the period at 1, as no later gcd can raise it.
      if (chain.StaysWithPositiveProbability(u)) g = 1;
      for (int64_t a = chain.RowStart(u); a < chain.RowStart(u + 1); ++a) {
        run.Tick();
        const int32_t v = chain.Target(a);
        if (components.component[static_cast<size_t>(v)] != c) continue;
        int64_t& lv = level[static_cast<size_t>(v)];
        if (lv < 0) {
          lv = lu + 1;
          queue.push_back(v);
        } else {
          // On the cycle 0 -> 1 -> 2 -> 0 the closing arc gives 2 + 1 - 0 = 3. An extra arc 1 -> 0
          // gives 1 + 1 - 0 = 2, and gcd(3, 2) = 1.
          g = std::gcd(g, lu + 1 - lv);
        }
      }
    }
    period[ci] = static_cast<int32_t>(g);
  }
  return period;
}

Predecessors FindPredecessors(const MarkovChain& chain) {
  const int32_t n = chain.StateCount();
  Predecessors p;
  p.start.assign(static_cast<size_t>(n) + 1, 0);
  // Counts the arcs into each state one slot up, so that the running sum turns the counts into row
  // starts.
  for (int64_t a = 0; a < chain.SuccessorArcCount(); ++a)
    ++p.start[static_cast<size_t>(chain.Target(a)) + 1];
  std::partial_sum(p.start.begin(), p.start.end(), p.start.begin());
  p.source.resize(static_cast<size_t>(p.start.back()));
  std::vector<int64_t> next(p.start.begin(), p.start.end() - 1);
  // Sources are visited in ascending order, so each state's predecessors end up ascending too.
  for (int32_t s = 0; s < n; ++s)
    for (int64_t a = chain.RowStart(s); a < chain.RowStart(s + 1); ++a)
      p.source[static_cast<size_t>(next[static_cast<size_t>(chain.Target(a))]++)] = s;
  return p;
}

std::vector<uint8_t> StatesReaching(const Predecessors& predecessors,
                                    const std::vector<int32_t>& seeds, int32_t avoid,
                                    RunControl& run) {
  std::vector<uint8_t> marked(predecessors.start.size() - 1, 0);
  std::vector<int32_t> queue;
  for (const int32_t s : seeds) {
    // A repeated seed is queued once.
    if (marked[static_cast<size_t>(s)]) continue;
    marked[static_cast<size_t>(s)] = 1;
    queue.push_back(s);
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const size_t v = static_cast<size_t>(queue[head]);
    if (queue[head] == avoid) continue;  // a path may end at it, not go on through it
    for (int64_t a = predecessors.start[v]; a < predecessors.start[v + 1]; ++a) {
      run.Tick();
      const int32_t u = predecessors.source[static_cast<size_t>(a)];
      // Marking on entry to the queue keeps each state from being expanded twice. The avoided
      // state is never added here, so only the seed list can mark it.
      if (marked[static_cast<size_t>(u)] || u == avoid) continue;
      marked[static_cast<size_t>(u)] = 1;
      queue.push_back(u);
    }
  }
  return marked;
}
