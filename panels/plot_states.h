#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "network.h"

// A state the plot follows.
struct PlotState {
  uint32_t position = 0;  // in the node list, comments counted
  int32_t number = 0;     // among the states, from 0, as the exports number them
  std::string name;
};

// The states to plot: the selected states in list order, or the first
// `whenNone` states when no state is selected; at most `limit` of them.
// `wanted` receives how many there were before the limit.
std::vector<PlotState> ChoosePlotStates(const CNetwork& net, const std::set<NodeHandle>& selected,
                                        size_t whenNone, size_t limit, size_t* wanted = nullptr);
