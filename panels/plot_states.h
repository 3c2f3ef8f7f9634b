#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "network.h"

// A state the plot follows.
struct PlotState {
  // Its place in the node list, comments counted: the number the analysis
  // panel and wendrel-cli give it, and the one its legend shows.
  uint32_t position = 0;
  std::string name;
};

// The states to plot: the selected states in list order, or the first
// `whenNone` states when no state is selected; at most `limit` of them.
// `wanted` receives how many there were before the limit.
std::vector<PlotState> ChoosePlotStates(const CNetwork& net, const std::set<NodeHandle>& selected,
                                        size_t whenNone, size_t limit, size_t* wanted = nullptr);
