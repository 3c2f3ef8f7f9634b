#include "propagate_trace.h"

#include <algorithm>
#include <atomic>

#include "network.h"
#include "propagate.h"

void PropagateTrace(const CNetwork& network, int32_t steps, std::span<const int32_t> nodes,
                    const std::function<bool(int32_t, std::span<const double>)>& row) {
  // The engine's own run, watched after every step: the rows are what a run
  // of that many steps leaves, by construction.
  std::atomic<bool> stop{false};
  PropagationControl control;
  control.cancel = &stop;
  control.observed.assign(nodes.begin(), nodes.end());
  std::vector<double> values(nodes.size());
  control.observe = [&](int32_t step, const std::vector<double>& prob) {
    if (stop.load(std::memory_order_relaxed)) return;
    for (size_t i = 0; i < nodes.size(); ++i) values[i] = prob[static_cast<size_t>(nodes[i])];
    if (!row(step, values)) stop.store(true, std::memory_order_relaxed);
  };
  CPropagationEngine engine;
  PropagationResults ignored;
  engine.Prepare(network)->Run(std::max(steps, 0), control, ignored);
}

std::vector<double> PropagateTrace(const CNetwork& network, int32_t steps,
                                   std::span<const int32_t> nodes) {
  std::vector<double> all;
  all.reserve((static_cast<size_t>(std::max(steps, 0)) + 1) * nodes.size());
  PropagateTrace(network, steps, nodes, [&all](int32_t, std::span<const double> values) {
    all.insert(all.end(), values.begin(), values.end());
    return true;
  });
  return all;
}
