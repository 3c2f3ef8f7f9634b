#pragma once

#include <cstdint>
#include <vector>

#include "markov_chain.h"

class RunControl;

// The graph parts of the analysis, on the successor relation of a chain
// (j is a successor of i when P[i][j] > 0, j != i). All iterative: chains of
// millions of states must not run into a recursion limit.

// Strongly connected components of the successors among the states whose
// `member` entry is non-zero (all states when `member` is null). Numbered
// sinks first: every arc between two components goes from the higher number
// to the lower.
struct StrongComponents {
  std::vector<int32_t> component;  // per state; -1 outside the subset
  int32_t count = 0;
};
StrongComponents FindStrongComponents(const MarkovChain& chain, const std::vector<uint8_t>* member,
                                      RunControl& run);

// States grouped by component: component c holds states
// order[start[c]] .. order[start[c + 1] - 1], ascending.
struct ComponentMembers {
  std::vector<int64_t> start;
  std::vector<int32_t> order;
};
ComponentMembers GroupByComponent(const StrongComponents& components);

// Per component: whether no successor lies outside it.
std::vector<uint8_t> ClosedComponents(const MarkovChain& chain, const StrongComponents& components);

// Per component: the gcd of the lengths of its cycles, a state that may stay
// where it is being a cycle of length 1; 0 for a component without a cycle.
std::vector<int32_t> ComponentPeriods(const MarkovChain& chain, const StrongComponents& components,
                                      const ComponentMembers& members, RunControl& run);

// The predecessors of every state, in compressed rows.
struct Predecessors {
  std::vector<int64_t> start;
  std::vector<int32_t> source;
};
Predecessors FindPredecessors(const MarkovChain& chain);

// Marks (non-zero) every state from which one of `seeds` can be reached along
// successors, the seeds included, on paths that never pass through `avoid`
// (-1: none). `avoid` itself is marked only as a seed.
std::vector<uint8_t> StatesReaching(const Predecessors& predecessors,
                                    const std::vector<int32_t>& seeds, int32_t avoid,
                                    RunControl& run);
