#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CNetwork;

// The probabilities of some nodes after every step 0..steps of one
// propagation: row k holds, bit for bit, what Propagate(network, k) leaves in
// those nodes. `nodes` are positions in the node list (comments counted);
// each must be below the node count. The network is not changed.
//
// `row` receives step k and the values in the order of `nodes`; returning
// false stops the run there (a caller that no longer wants the rest).
void PropagateTrace(const CNetwork& network, int32_t steps, std::span<const int32_t> nodes,
                    const std::function<bool(int32_t step, std::span<const double> values)>& row);

// All rows at once, (steps + 1) x nodes.size(), row after row.
std::vector<double> PropagateTrace(const CNetwork& network, int32_t steps,
                                   std::span<const int32_t> nodes);
